<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>AppDelegate</name>
    <message>
        <source>GNOME can&apos;t lock the keyboard alone</source>
        <translation>GNOME не может заблокировать только клавиатуру</translation>
    </message>
    <message>
        <source>Lock Keyboard and Trackpad</source>
        <translation>Заблокировать клавиатуру и сенсорную панель</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>GNOME asks once whether Tidymote may block keys and shortcuts. Allow it in the dialog, or turn it on in Settings &gt; Apps &gt; Tidymote, and Tidymote will lock as soon as you do.</source>
        <translation>GNOME один раз спрашивает, может ли Tidymote блокировать клавиши и сочетания клавиш. Разрешите это в диалоге или включите в «Параметры &gt; Приложения &gt; Tidymote», и Tidymote сразу заблокирует.</translation>
    </message>
    <message>
        <source>This desktop doesn&apos;t let apps block keys and clicks. Log in to an X11 session, KDE Plasma or sway, and Tidymote will lock there.</source>
        <translation>Эта среда не позволяет приложениям блокировать клавиши и щелчки. Войдите в сеанс X11, KDE Plasma или sway, и Tidymote будет блокировать там.</translation>
    </message>
    <message>
        <source>Linux only lets an app block keys and clicks in an X11 session. Choose an X11 (Xorg) session when you log in, and Tidymote will lock there.</source>
        <translation>Linux позволяет приложению блокировать клавиши и щелчки только в сеансе X11. Выберите сеанс X11 (Xorg) при входе, и Tidymote будет блокировать там.</translation>
    </message>
    <message>
        <source>Tidymote needs input access</source>
        <translation>Tidymote нужен доступ к вводу</translation>
    </message>
    <message>
        <source>Locked. Use the card on screen to unlock.</source>
        <translation>Заблокировано. Разблокируйте с помощью карточки на экране.</translation>
    </message>
    <message>
        <source>Update to %1…</source>
        <translation>Обновить до %1…</translation>
    </message>
    <message>
        <source>Allow Input Access…</source>
        <translation>Разрешить доступ к вводу…</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Параметры…</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Проверить обновления…</translation>
    </message>
    <message>
        <source>Quit Tidymote</source>
        <translation>Выйти из Tidymote</translation>
    </message>
    <message>
        <source>Without its GNOME Shell extension, Tidymote can lock the keyboard only together with the trackpad and mouse. Unlock stays on screen for you to press and hold.</source>
        <translation>Без собственного расширения GNOME Shell Tidymote может заблокировать клавиатуру только вместе с сенсорной панелью и мышью. Кнопка «Разблокировать» остаётся на экране: нажмите и удерживайте её.</translation>
    </message>
    <message>
        <source>Show &amp;How</source>
        <translation>&amp;Показать как</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Locks the keyboard, the keyboard and pointer, or the whole screen for a few minutes, so you can wipe them clean.</source>
        <translation>Блокирует клавиатуру, клавиатуру и указатель или весь экран на несколько минут, чтобы их можно было протереть.</translation>
    </message>
    <message>
        <source>A tidymote: link to open, such as tidymote://lock/screen.</source>
        <translation>Ссылка tidymote: для открытия, например tidymote://lock/screen.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Показать эту справку и выйти.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Показать версию и выйти.</translation>
    </message>
    <message>
        <source>Start without the opening lock.</source>
        <translation>Запустить без блокировки при открытии.</translation>
    </message>
</context>
<context>
    <name>FeedFetcher</name>
    <message>
        <source>The update information is larger than %1 KiB.</source>
        <translation>Сведения об обновлении больше %1 КиБ.</translation>
    </message>
    <message>
        <source>The update server answered with an error (HTTP %1).</source>
        <translation>Сервер обновлений ответил ошибкой (HTTP %1).</translation>
    </message>
    <message>
        <source>The update server could not be reached: %1.</source>
        <translation>Не удалось связаться с сервером обновлений: %1.</translation>
    </message>
    <message>
        <source>The update server gave an unexpected answer (HTTP %1).</source>
        <translation>Сервер обновлений дал неожиданный ответ (HTTP %1).</translation>
    </message>
    <message>
        <source>The update check stopped unexpectedly.</source>
        <translation>Проверка обновлений неожиданно прервалась.</translation>
    </message>
    <message>
        <source>The update check could not be started.</source>
        <translation>Не удалось начать проверку обновлений.</translation>
    </message>
    <message numerus="yes">
        <source>%n seconds</source>
        <translation>
            <numerusform>%n секунда</numerusform>
            <numerusform>%n секунды</numerusform>
            <numerusform>%n секунд</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n milliseconds</source>
        <translation>
            <numerusform>%n миллисекунда</numerusform>
            <numerusform>%n миллисекунды</numerusform>
            <numerusform>%n миллисекунд</numerusform>
        </translation>
    </message>
    <message>
        <source>The update server did not answer within %1.</source>
        <translation>Сервер обновлений не ответил вовремя (%1).</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsView</name>
    <message>
        <source>Opening Tidymote</source>
        <translation>При открытии Tidymote</translation>
    </message>
    <message>
        <source>What happens when you open Tidymote from your apps menu or launcher. The tray icon offers every kind of lock whatever this is set to.</source>
        <translation>Что происходит, когда вы открываете Tidymote из меню приложений или панели запуска. Значок в системном лотке предлагает любой вид блокировки, что бы здесь ни было выбрано.</translation>
    </message>
    <message>
        <source>Unlock by itself after</source>
        <translation>Разблокировать автоматически через</translation>
    </message>
    <message>
        <source>Every lock ends by itself after this long, so you are never stuck. Add a minute on the lock card if you need longer.</source>
        <translation>Каждая блокировка сама заканчивается через это время, так что вы никогда не застрянете. Если нужно больше, добавьте минуту на карточке блокировки.</translation>
    </message>
    <message>
        <source>Input access</source>
        <translation>Доступ к вводу</translation>
    </message>
    <message>
        <source>Tidymote blocks keys and clicks only while a lock runs, through your desktop&apos;s own controls. It uses this access for nothing else and never records what you type.</source>
        <translation>Tidymote блокирует клавиши и щелчки только во время блокировки, средствами вашей рабочей среды. Он не использует этот доступ ни для чего другого и никогда не записывает то, что вы набираете.</translation>
    </message>
    <message>
        <source>Allowed</source>
        <translation>Разрешено</translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>Проверять обновления автоматически</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Версия %1</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Проверить обновления…</translation>
    </message>
    <message>
        <source>GNOME Shell extension</source>
        <translation>Расширение GNOME Shell</translation>
    </message>
    <message>
        <source>On GNOME, Tidymote locks the keyboard alone through a GNOME Shell extension of its own, which leaves the trackpad and mouse free for your other apps. Without it, the keyboard locks only together with the trackpad.</source>
        <translation>В GNOME Tidymote блокирует только клавиатуру через собственное расширение GNOME Shell, а сенсорная панель и мышь остаются свободными для других приложений. Без него клавиатура блокируется только вместе с сенсорной панелью.</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Включено</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Выключено</translation>
    </message>
    <message>
        <source>Not loaded</source>
        <translation>Не загружено</translation>
    </message>
    <message>
        <source>Tidymote couldn&apos;t save this setting</source>
        <translation>Tidymote не удалось сохранить этот параметр</translation>
    </message>
    <message>
        <source>%1. The setting stays as it was.</source>
        <translation>%1. Параметр остаётся прежним.</translation>
    </message>
</context>
<context>
    <name>InfoButton</name>
    <message>
        <source>More about this setting</source>
        <translation>Подробнее об этом параметре</translation>
    </message>
</context>
<context>
    <name>LockCard</name>
    <message>
        <source>Unlock</source>
        <translation>Разблокировать</translation>
    </message>
    <message>
        <source>Add a minute</source>
        <translation>Ещё минута</translation>
    </message>
    <message>
        <source>Hold to unlock</source>
        <translation>Удерживайте для разблокировки</translation>
    </message>
    <message numerus="yes">
        <source>%n key presses caught</source>
        <translation>
            <numerusform>Перехвачено %n нажатие клавиш</numerusform>
            <numerusform>Перехвачено %n нажатия клавиш</numerusform>
            <numerusform>Перехвачено %n нажатий клавиш</numerusform>
        </translation>
    </message>
    <message>
        <source>%1. %2</source>
        <translation>%1. %2</translation>
    </message>
</context>
<context>
    <name>LockController</name>
    <message>
        <source>Another app is holding the keyboard. Close its menu or dialog, then try again.</source>
        <translation>Клавиатуру удерживает другое приложение. Закройте его меню или диалог и попробуйте снова.</translation>
    </message>
    <message>
        <source>Another app is holding the trackpad and mouse. Close its menu, then try again.</source>
        <translation>Сенсорную панель и мышь удерживает другое приложение. Закройте его меню и попробуйте снова.</translation>
    </message>
    <message>
        <source>This desktop can lock the keyboard only together with the trackpad.</source>
        <translation>Эта среда может заблокировать клавиатуру только вместе с сенсорной панелью.</translation>
    </message>
    <message>
        <source>Your desktop did not let Tidymote hold the keyboard.</source>
        <translation>Ваша рабочая среда не отдала клавиатуру Tidymote.</translation>
    </message>
    <message>
        <source>Another app holds the keyboard: nothing changed.</source>
        <translation>Клавиатура занята другим приложением.</translation>
    </message>
    <message>
        <source>Another app holds the trackpad: it stays free.</source>
        <translation>Сенсорная панель занята другим приложением.</translation>
    </message>
    <message>
        <source>This desktop can&apos;t lock the keyboard alone.</source>
        <translation>Эта среда не может заблокировать только клавиатуру.</translation>
    </message>
    <message>
        <source>That lock can&apos;t start here: nothing changed.</source>
        <translation>Эту блокировку здесь не начать: ничего не изменилось.</translation>
    </message>
    <message>
        <source>Keys are no longer blocked</source>
        <translation>Клавиши больше не заблокированы</translation>
    </message>
    <message>
        <source>Your desktop took the keyboard back, so the lock has ended.</source>
        <translation>Рабочая среда забрала клавиатуру, поэтому блокировка закончилась.</translation>
    </message>
    <message>
        <source>Nothing is locked</source>
        <translation>Ничего не заблокировано</translation>
    </message>
</context>
<context>
    <name>LockMode</name>
    <message>
        <source>Lock keyboard</source>
        <translation>Заблокировать клавиатуру</translation>
    </message>
    <message>
        <source>Keyboard locked</source>
        <translation>Клавиатура заблокирована</translation>
    </message>
    <message>
        <source>Click Unlock when you&apos;re done.</source>
        <translation>Когда закончите, нажмите «Разблокировать».</translation>
    </message>
    <message>
        <source>Lock keyboard and trackpad</source>
        <translation>Заблокировать клавиатуру и сенсорную панель</translation>
    </message>
    <message>
        <source>Keyboard and trackpad locked</source>
        <translation>Клавиатура и сенсорная панель заблокированы</translation>
    </message>
    <message>
        <source>Press and hold Unlock to finish early.</source>
        <translation>Чтобы закончить раньше, удерживайте «Разблокировать».</translation>
    </message>
    <message>
        <source>Clean screen</source>
        <translation>Очистить экран</translation>
    </message>
    <message>
        <source>Screen cleaning</source>
        <translation>Очистка экрана</translation>
    </message>
</context>
<context>
    <name>LockNotice</name>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Tidymote: %1</source>
        <translation>Tidymote: %1</translation>
    </message>
</context>
<context>
    <name>LockSession</name>
    <message>
        <source>Unlocks by itself in %1</source>
        <translation>Автоматическая разблокировка через %1</translation>
    </message>
    <message numerus="yes">
        <source>%n minutes</source>
        <translation>
            <numerusform>%n минута</numerusform>
            <numerusform>%n минуты</numerusform>
            <numerusform>%n минут</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n seconds</source>
        <translation>
            <numerusform>%n секунда</numerusform>
            <numerusform>%n секунды</numerusform>
            <numerusform>%n секунд</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>Main</source>
        <translation>Главное</translation>
    </message>
    <message>
        <source>Quit %1</source>
        <translation>Выйти из %1</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Закрыть окно</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Правка</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Отменить</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Повторить</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Вырезать</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Вставить</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Выделить всё</translation>
    </message>
</context>
<context>
    <name>PermissionModel</name>
    <message>
        <source>Open System Settings</source>
        <translation>Открыть Параметры</translation>
    </message>
    <message>
        <source>Show How</source>
        <translation>Показать как</translation>
    </message>
    <message>
        <source>Tidymote&apos;s GNOME Shell extension is on: the keyboard locks alone.</source>
        <translation>Расширение GNOME Shell для Tidymote включено: клавиатура блокируется отдельно.</translation>
    </message>
    <message>
        <source>Tidymote&apos;s GNOME Shell extension is off: the keyboard locks only with the trackpad.</source>
        <translation>Расширение GNOME Shell для Tidymote выключено: клавиатура блокируется только вместе с сенсорной панелью.</translation>
    </message>
    <message>
        <source>GNOME Shell has not loaded Tidymote&apos;s extension: the keyboard locks only with the trackpad.</source>
        <translation>GNOME Shell не загрузил расширение Tidymote: клавиатура блокируется только вместе с сенсорной панелью.</translation>
    </message>
</context>
<context>
    <name>SettingsTabs</name>
    <message>
        <source>General</source>
        <translation>Общие</translation>
    </message>
</context>
<context>
    <name>StandardUpdaterDialogs</name>
    <message>
        <source>Software Update</source>
        <translation>Обновление программы</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Проверка обновлений…</translation>
    </message>
    <message>
        <source>Looking for a newer version of %1.</source>
        <translation>Поиск более новой версии %1.</translation>
    </message>
    <message>
        <source>You&apos;re up to date</source>
        <translation>Обновлений нет</translation>
    </message>
    <message>
        <source>%1 %2 is currently the newest version available.</source>
        <translation>%1 %2 — самая новая из доступных версий.</translation>
    </message>
    <message>
        <source>%1 %2 is available; you have %3. Would you like to open its download page?</source>
        <translation>Доступна версия %1 %2, у вас %3. Открыть страницу загрузки?</translation>
    </message>
    <message>
        <source>A new version of %1 is available</source>
        <translation>Доступна новая версия %1</translation>
    </message>
    <message>
        <source>Download…</source>
        <translation>Загрузить…</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>Пропустить эту версию</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>Напомнить позже</translation>
    </message>
    <message>
        <source>%1 could not check for updates</source>
        <translation>%1 не удалось проверить обновления</translation>
    </message>
</context>
<context>
    <name>StepBadge</name>
    <message>
        <source>Step %1, done</source>
        <translation>Шаг %1, выполнен</translation>
    </message>
    <message>
        <source>Step %1</source>
        <translation>Шаг %1</translation>
    </message>
</context>
<context>
    <name>UpdateFeed</name>
    <message>
        <source>The update information could not be read: %1.</source>
        <translation>Не удалось прочитать сведения об обновлении: %1.</translation>
    </message>
    <message>
        <source>The update information is larger than %1 KiB.</source>
        <translation>Сведения об обновлении больше %1 КиБ.</translation>
    </message>
    <message>
        <source>it is not valid JSON (%1 at byte %2)</source>
        <translation>это не корректный JSON (%1 в байте %2)</translation>
    </message>
    <message>
        <source>it is not a JSON object</source>
        <translation>это не объект JSON</translation>
    </message>
    <message>
        <source>the version %1 is not a version number</source>
        <translation>версия %1 не является номером версии</translation>
    </message>
    <message>
        <source>it names no version</source>
        <translation>в них не указана версия</translation>
    </message>
    <message>
        <source>it names no valid build number</source>
        <translation>в них нет корректного номера сборки</translation>
    </message>
    <message>
        <source>it names no release page</source>
        <translation>в них не указана страница выпуска</translation>
    </message>
    <message>
        <source>The release page %1 is not a secure (HTTPS) address, so Tidymote will not open it.</source>
        <translation>Страница выпуска %1 — не защищённый (HTTPS) адрес, поэтому Tidymote её не откроет.</translation>
    </message>
    <message>
        <source>its notes are not text</source>
        <translation>их примечания — не текст</translation>
    </message>
    <message>
        <source>The update feed address %1 is not a valid web address.</source>
        <translation>Адрес обновлений %1 не является корректным веб-адресом.</translation>
    </message>
    <message>
        <source>The update feed address %1 is not secure: Tidymote checks for updates over HTTPS only.</source>
        <translation>Адрес обновлений %1 не защищён: Tidymote проверяет обновления только через HTTPS.</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>No update feed address is configured.</source>
        <translation>Адрес обновлений не задан.</translation>
    </message>
</context>
<context>
    <name>WelcomeView</name>
    <message>
        <source>Welcome to Tidymote</source>
        <translation>Добро пожаловать в Tidymote</translation>
    </message>
    <message>
        <source>Lock the keyboard, the trackpad or the whole screen while you wipe them, then unlock with a click or a press and hold.</source>
        <translation>Заблокируйте клавиатуру, сенсорную панель или весь экран, пока протираете их, а затем разблокируйте щелчком или долгим нажатием.</translation>
    </message>
    <message>
        <source>Allow input access</source>
        <translation>Разрешить доступ к вводу</translation>
    </message>
    <message>
        <source>Your desktop decides whether an app may block keys and clicks. Tidymote never records what you type.</source>
        <translation>Ваша рабочая среда решает, может ли приложение блокировать клавиши и щелчки. Tidymote никогда не записывает то, что вы набираете.</translation>
    </message>
    <message>
        <source>Try a lock</source>
        <translation>Попробуйте блокировку</translation>
    </message>
    <message>
        <source>Each lock ends by itself after a couple of minutes, so you are never stuck.</source>
        <translation>Каждая блокировка сама заканчивается через пару минут, так что вы никогда не застрянете.</translation>
    </message>
    <message>
        <source>Tidymote lives in the system tray. Click its keyboard icon any time for every kind of lock and for Settings.</source>
        <translation>Tidymote живёт в системном лотке. Нажмите на его значок с клавиатурой в любой момент, чтобы выбрать блокировку или открыть параметры.</translation>
    </message>
    <message>
        <source>This desktop has no system tray: right-click Tidymote in your apps overview for every kind of lock and for Settings, or open tidymote://settings.</source>
        <translation>В этой среде нет системного лотка: щёлкните правой кнопкой по Tidymote в обзоре приложений, чтобы выбрать блокировку или открыть параметры, или откройте tidymote://settings.</translation>
    </message>
</context>
</TS>
