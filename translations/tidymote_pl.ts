<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl">
<context>
    <name>AppDelegate</name>
    <message>
        <source>GNOME can&apos;t lock the keyboard alone</source>
        <translation>GNOME nie może zablokować samej klawiatury</translation>
    </message>
    <message>
        <source>Lock Keyboard and Trackpad</source>
        <translation>Zablokuj klawiaturę i panel dotykowy</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>GNOME asks once whether Tidymote may block keys and shortcuts. Allow it in the dialog, or turn it on in Settings &gt; Apps &gt; Tidymote, and Tidymote will lock as soon as you do.</source>
        <translation>GNOME pyta raz, czy Tidymote może blokować klawisze i skróty. Zezwól na to w oknie dialogowym lub włącz w Ustawienia &gt; Programy &gt; Tidymote, a Tidymote od razu zablokuje.</translation>
    </message>
    <message>
        <source>This desktop doesn&apos;t let apps block keys and clicks. Log in to an X11 session, KDE Plasma or sway, and Tidymote will lock there.</source>
        <translation>To środowisko nie pozwala programom blokować klawiszy i kliknięć. Zaloguj się do sesji X11, KDE Plasma lub sway, a Tidymote zablokuje tam.</translation>
    </message>
    <message>
        <source>Linux only lets an app block keys and clicks in an X11 session. Choose an X11 (Xorg) session when you log in, and Tidymote will lock there.</source>
        <translation>Linux pozwala programowi blokować klawisze i kliknięcia tylko w sesji X11. Wybierz sesję X11 (Xorg) przy logowaniu, a Tidymote zablokuje tam.</translation>
    </message>
    <message>
        <source>Tidymote needs input access</source>
        <translation>Tidymote potrzebuje dostępu do wejścia</translation>
    </message>
    <message>
        <source>Locked. Use the card on screen to unlock.</source>
        <translation>Zablokowano. Odblokuj za pomocą karty na ekranie.</translation>
    </message>
    <message>
        <source>Update to %1…</source>
        <translation>Zaktualizuj do %1…</translation>
    </message>
    <message>
        <source>Allow Input Access…</source>
        <translation>Zezwól na dostęp do wejścia…</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Ustawienia…</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Sprawdź aktualizacje…</translation>
    </message>
    <message>
        <source>Quit Tidymote</source>
        <translation>Zakończ Tidymote</translation>
    </message>
    <message>
        <source>Without its GNOME Shell extension, Tidymote can lock the keyboard only together with the trackpad and mouse. Unlock stays on screen for you to press and hold.</source>
        <translation>Bez własnego rozszerzenia GNOME Shell Tidymote może zablokować klawiaturę tylko razem z panelem dotykowym i myszą. Przycisk Odblokuj zostaje na ekranie: przytrzymaj go.</translation>
    </message>
    <message>
        <source>Show &amp;How</source>
        <translation>&amp;Pokaż jak</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Locks the keyboard, the keyboard and pointer, or the whole screen for a few minutes, so you can wipe them clean.</source>
        <translation>Blokuje klawiaturę, klawiaturę i wskaźnik albo cały ekran na kilka minut, żeby można je było wytrzeć.</translation>
    </message>
    <message>
        <source>A tidymote: link to open, such as tidymote://lock/screen.</source>
        <translation>Link tidymote: do otwarcia, na przykład tidymote://lock/screen.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Pokaż tę pomoc i zakończ.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Pokaż wersję i zakończ.</translation>
    </message>
    <message>
        <source>Start without the opening lock.</source>
        <translation>Uruchom bez blokady przy otwarciu.</translation>
    </message>
</context>
<context>
    <name>FeedFetcher</name>
    <message>
        <source>The update information is larger than %1 KiB.</source>
        <translation>Informacje o aktualizacji przekraczają %1 KiB.</translation>
    </message>
    <message>
        <source>The update server answered with an error (HTTP %1).</source>
        <translation>Serwer aktualizacji odpowiedział błędem (HTTP %1).</translation>
    </message>
    <message>
        <source>The update server could not be reached: %1.</source>
        <translation>Nie można połączyć się z serwerem aktualizacji: %1.</translation>
    </message>
    <message>
        <source>The update server gave an unexpected answer (HTTP %1).</source>
        <translation>Serwer aktualizacji dał nieoczekiwaną odpowiedź (HTTP %1).</translation>
    </message>
    <message>
        <source>The update check stopped unexpectedly.</source>
        <translation>Sprawdzanie aktualizacji nieoczekiwanie się przerwało.</translation>
    </message>
    <message>
        <source>The update check could not be started.</source>
        <translation>Nie można rozpocząć sprawdzania aktualizacji.</translation>
    </message>
    <message numerus="yes">
        <source>%n seconds</source>
        <translation>
            <numerusform>%n sekunda</numerusform>
            <numerusform>%n sekundy</numerusform>
            <numerusform>%n sekund</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n milliseconds</source>
        <translation>
            <numerusform>%n milisekunda</numerusform>
            <numerusform>%n milisekundy</numerusform>
            <numerusform>%n milisekund</numerusform>
        </translation>
    </message>
    <message>
        <source>The update server did not answer within %1.</source>
        <translation>Serwer aktualizacji nie odpowiedział na czas (%1).</translation>
    </message>
</context>
<context>
    <name>GeneralSettingsView</name>
    <message>
        <source>Opening Tidymote</source>
        <translation>Przy otwarciu Tidymote</translation>
    </message>
    <message>
        <source>What happens when you open Tidymote from your apps menu or launcher. The tray icon offers every kind of lock whatever this is set to.</source>
        <translation>Co się dzieje, gdy otwierasz Tidymote z menu programów lub programu uruchamiającego. Ikona w zasobniku systemowym oferuje każdy rodzaj blokady, niezależnie od tego ustawienia.</translation>
    </message>
    <message>
        <source>Unlock by itself after</source>
        <translation>Odblokuj samoczynnie po</translation>
    </message>
    <message>
        <source>Every lock ends by itself after this long, so you are never stuck. Add a minute on the lock card if you need longer.</source>
        <translation>Każda blokada kończy się sama po tym czasie, więc nigdy nie utkniesz. Jeśli potrzebujesz więcej czasu, dodaj minutę na karcie blokady.</translation>
    </message>
    <message>
        <source>Input access</source>
        <translation>Dostęp do wejścia</translation>
    </message>
    <message>
        <source>Tidymote blocks keys and clicks only while a lock runs, through your desktop&apos;s own controls. It uses this access for nothing else and never records what you type.</source>
        <translation>Tidymote blokuje klawisze i kliknięcia tylko podczas blokady, za pomocą mechanizmów Twojego środowiska. Nie używa tego dostępu do niczego innego i nigdy nie zapisuje tego, co piszesz.</translation>
    </message>
    <message>
        <source>Allowed</source>
        <translation>Dozwolony</translation>
    </message>
    <message>
        <source>Check for updates automatically</source>
        <translation>Sprawdzaj aktualizacje automatycznie</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Wersja %1</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Sprawdź aktualizacje…</translation>
    </message>
    <message>
        <source>GNOME Shell extension</source>
        <translation>Rozszerzenie GNOME Shell</translation>
    </message>
    <message>
        <source>On GNOME, Tidymote locks the keyboard alone through a GNOME Shell extension of its own, which leaves the trackpad and mouse free for your other apps. Without it, the keyboard locks only together with the trackpad.</source>
        <translation>W GNOME Tidymote blokuje samą klawiaturę przez własne rozszerzenie GNOME Shell, a panel dotykowy i mysz pozostają wolne dla innych aplikacji. Bez niego klawiatura blokuje się tylko razem z panelem dotykowym.</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Włączone</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Wyłączone</translation>
    </message>
    <message>
        <source>Not loaded</source>
        <translation>Niewczytane</translation>
    </message>
    <message>
        <source>Tidymote couldn&apos;t save this setting</source>
        <translation>Tidymote nie mógł zapisać tego ustawienia</translation>
    </message>
    <message>
        <source>%1. The setting stays as it was.</source>
        <translation>%1. Ustawienie pozostaje bez zmian.</translation>
    </message>
</context>
<context>
    <name>InfoButton</name>
    <message>
        <source>More about this setting</source>
        <translation>Więcej o tym ustawieniu</translation>
    </message>
</context>
<context>
    <name>LockCard</name>
    <message>
        <source>Unlock</source>
        <translation>Odblokuj</translation>
    </message>
    <message>
        <source>Add a minute</source>
        <translation>Jeszcze minuta</translation>
    </message>
    <message>
        <source>Hold to unlock</source>
        <translation>Przytrzymaj, aby odblokować</translation>
    </message>
    <message numerus="yes">
        <source>%n key presses caught</source>
        <translation>
            <numerusform>Przechwycono %n naciśnięcie klawisza</numerusform>
            <numerusform>Przechwycono %n naciśnięcia klawiszy</numerusform>
            <numerusform>Przechwycono %n naciśnięć klawiszy</numerusform>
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
        <translation>Inny program przejął klawiaturę. Zamknij jego menu lub okno dialogowe i spróbuj ponownie.</translation>
    </message>
    <message>
        <source>Another app is holding the trackpad and mouse. Close its menu, then try again.</source>
        <translation>Inny program przejął panel dotykowy i mysz. Zamknij jego menu i spróbuj ponownie.</translation>
    </message>
    <message>
        <source>This desktop can lock the keyboard only together with the trackpad.</source>
        <translation>To środowisko może zablokować klawiaturę tylko razem z panelem dotykowym.</translation>
    </message>
    <message>
        <source>Your desktop did not let Tidymote hold the keyboard.</source>
        <translation>Twoje środowisko nie oddało klawiatury programowi Tidymote.</translation>
    </message>
    <message>
        <source>Another app holds the keyboard: nothing changed.</source>
        <translation>Inny program ma klawiaturę: nic się nie zmieniło.</translation>
    </message>
    <message>
        <source>Another app holds the trackpad: it stays free.</source>
        <translation>Inny program ma panel dotykowy: pozostaje wolny.</translation>
    </message>
    <message>
        <source>This desktop can&apos;t lock the keyboard alone.</source>
        <translation>To środowisko nie może zablokować samej klawiatury.</translation>
    </message>
    <message>
        <source>That lock can&apos;t start here: nothing changed.</source>
        <translation>Ta blokada nie może się tu rozpocząć: nic się nie zmieniło.</translation>
    </message>
    <message>
        <source>Keys are no longer blocked</source>
        <translation>Klawisze nie są już blokowane</translation>
    </message>
    <message>
        <source>Your desktop took the keyboard back, so the lock has ended.</source>
        <translation>Twoje środowisko odebrało klawiaturę, więc blokada się skończyła.</translation>
    </message>
    <message>
        <source>Nothing is locked</source>
        <translation>Nic nie jest zablokowane</translation>
    </message>
</context>
<context>
    <name>LockMode</name>
    <message>
        <source>Lock keyboard</source>
        <translation>Zablokuj klawiaturę</translation>
    </message>
    <message>
        <source>Keyboard locked</source>
        <translation>Klawiatura zablokowana</translation>
    </message>
    <message>
        <source>Click Unlock when you&apos;re done.</source>
        <translation>Kliknij Odblokuj, gdy skończysz.</translation>
    </message>
    <message>
        <source>Lock keyboard and trackpad</source>
        <translation>Zablokuj klawiaturę i panel dotykowy</translation>
    </message>
    <message>
        <source>Keyboard and trackpad locked</source>
        <translation>Klawiatura i panel dotykowy zablokowane</translation>
    </message>
    <message>
        <source>Press and hold Unlock to finish early.</source>
        <translation>Przytrzymaj Odblokuj, aby skończyć wcześniej.</translation>
    </message>
    <message>
        <source>Clean screen</source>
        <translation>Wyczyść ekran</translation>
    </message>
    <message>
        <source>Screen cleaning</source>
        <translation>Czyszczenie ekranu</translation>
    </message>
</context>
<context>
    <name>LockNotice</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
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
        <translation>Samoczynne odblokowanie za %1</translation>
    </message>
    <message numerus="yes">
        <source>%n minutes</source>
        <translation>
            <numerusform>%n minuta</numerusform>
            <numerusform>%n minuty</numerusform>
            <numerusform>%n minut</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n seconds</source>
        <translation>
            <numerusform>%n sekunda</numerusform>
            <numerusform>%n sekundy</numerusform>
            <numerusform>%n sekund</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>Main</source>
        <translation>Główne</translation>
    </message>
    <message>
        <source>Quit %1</source>
        <translation>Zakończ %1</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Plik</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Zamknij okno</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edycja</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Cofnij</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Ponów</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Wytnij</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopiuj</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Wklej</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Zaznacz wszystko</translation>
    </message>
</context>
<context>
    <name>PermissionModel</name>
    <message>
        <source>Open System Settings</source>
        <translation>Otwórz Ustawienia</translation>
    </message>
    <message>
        <source>Show How</source>
        <translation>Pokaż jak</translation>
    </message>
    <message>
        <source>Tidymote&apos;s GNOME Shell extension is on: the keyboard locks alone.</source>
        <translation>Rozszerzenie GNOME Shell programu Tidymote jest włączone: klawiatura blokuje się sama.</translation>
    </message>
    <message>
        <source>Tidymote&apos;s GNOME Shell extension is off: the keyboard locks only with the trackpad.</source>
        <translation>Rozszerzenie GNOME Shell programu Tidymote jest wyłączone: klawiatura blokuje się tylko razem z panelem dotykowym.</translation>
    </message>
    <message>
        <source>GNOME Shell has not loaded Tidymote&apos;s extension: the keyboard locks only with the trackpad.</source>
        <translation>GNOME Shell nie wczytał rozszerzenia programu Tidymote: klawiatura blokuje się tylko razem z panelem dotykowym.</translation>
    </message>
</context>
<context>
    <name>SettingsTabs</name>
    <message>
        <source>General</source>
        <translation>Ogólne</translation>
    </message>
</context>
<context>
    <name>StandardUpdaterDialogs</name>
    <message>
        <source>Software Update</source>
        <translation>Aktualizacja oprogramowania</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Sprawdzanie aktualizacji…</translation>
    </message>
    <message>
        <source>Looking for a newer version of %1.</source>
        <translation>Wyszukiwanie nowszej wersji %1.</translation>
    </message>
    <message>
        <source>You&apos;re up to date</source>
        <translation>Wszystko jest aktualne</translation>
    </message>
    <message>
        <source>%1 %2 is currently the newest version available.</source>
        <translation>%1 %2 to najnowsza dostępna wersja.</translation>
    </message>
    <message>
        <source>%1 %2 is available; you have %3. Would you like to open its download page?</source>
        <translation>Dostępna jest wersja %1 %2; masz %3. Otworzyć stronę pobierania?</translation>
    </message>
    <message>
        <source>A new version of %1 is available</source>
        <translation>Dostępna jest nowa wersja %1</translation>
    </message>
    <message>
        <source>Download…</source>
        <translation>Pobierz…</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>Pomiń tę wersję</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>Przypomnij później</translation>
    </message>
    <message>
        <source>%1 could not check for updates</source>
        <translation>%1 nie mógł sprawdzić aktualizacji</translation>
    </message>
</context>
<context>
    <name>StepBadge</name>
    <message>
        <source>Step %1, done</source>
        <translation>Krok %1, gotowe</translation>
    </message>
    <message>
        <source>Step %1</source>
        <translation>Krok %1</translation>
    </message>
</context>
<context>
    <name>UpdateFeed</name>
    <message>
        <source>The update information could not be read: %1.</source>
        <translation>Nie można odczytać informacji o aktualizacji: %1.</translation>
    </message>
    <message>
        <source>The update information is larger than %1 KiB.</source>
        <translation>Informacje o aktualizacji przekraczają %1 KiB.</translation>
    </message>
    <message>
        <source>it is not valid JSON (%1 at byte %2)</source>
        <translation>to nie jest poprawny JSON (%1 w bajcie %2)</translation>
    </message>
    <message>
        <source>it is not a JSON object</source>
        <translation>to nie jest obiekt JSON</translation>
    </message>
    <message>
        <source>the version %1 is not a version number</source>
        <translation>wersja %1 nie jest numerem wersji</translation>
    </message>
    <message>
        <source>it names no version</source>
        <translation>nie podają wersji</translation>
    </message>
    <message>
        <source>it names no valid build number</source>
        <translation>nie podają poprawnego numeru kompilacji</translation>
    </message>
    <message>
        <source>it names no release page</source>
        <translation>nie podają strony wydania</translation>
    </message>
    <message>
        <source>The release page %1 is not a secure (HTTPS) address, so Tidymote will not open it.</source>
        <translation>Strona wydania %1 nie jest bezpiecznym adresem (HTTPS), więc Tidymote jej nie otworzy.</translation>
    </message>
    <message>
        <source>its notes are not text</source>
        <translation>ich uwagi nie są tekstem</translation>
    </message>
    <message>
        <source>The update feed address %1 is not a valid web address.</source>
        <translation>Adres aktualizacji %1 nie jest poprawnym adresem internetowym.</translation>
    </message>
    <message>
        <source>The update feed address %1 is not secure: Tidymote checks for updates over HTTPS only.</source>
        <translation>Adres aktualizacji %1 nie jest bezpieczny: Tidymote sprawdza aktualizacje tylko przez HTTPS.</translation>
    </message>
</context>
<context>
    <name>Updater</name>
    <message>
        <source>No update feed address is configured.</source>
        <translation>Nie ustawiono adresu aktualizacji.</translation>
    </message>
</context>
<context>
    <name>WelcomeView</name>
    <message>
        <source>Welcome to Tidymote</source>
        <translation>Witaj w Tidymote</translation>
    </message>
    <message>
        <source>Lock the keyboard, the trackpad or the whole screen while you wipe them, then unlock with a click or a press and hold.</source>
        <translation>Zablokuj klawiaturę, panel dotykowy lub cały ekran na czas wycierania, a potem odblokuj kliknięciem lub przytrzymaniem.</translation>
    </message>
    <message>
        <source>Allow input access</source>
        <translation>Zezwól na dostęp do wejścia</translation>
    </message>
    <message>
        <source>Your desktop decides whether an app may block keys and clicks. Tidymote never records what you type.</source>
        <translation>Twoje środowisko decyduje, czy program może blokować klawisze i kliknięcia. Tidymote nigdy nie zapisuje tego, co piszesz.</translation>
    </message>
    <message>
        <source>Try a lock</source>
        <translation>Wypróbuj blokadę</translation>
    </message>
    <message>
        <source>Each lock ends by itself after a couple of minutes, so you are never stuck.</source>
        <translation>Każda blokada kończy się sama po kilku minutach, więc nigdy nie utkniesz.</translation>
    </message>
    <message>
        <source>Tidymote lives in the system tray. Click its keyboard icon any time for every kind of lock and for Settings.</source>
        <translation>Tidymote mieszka w zasobniku systemowym. Kliknij jego ikonę klawiatury w dowolnej chwili, by wybrać blokadę lub otworzyć ustawienia.</translation>
    </message>
    <message>
        <source>This desktop has no system tray: right-click Tidymote in your apps overview for every kind of lock and for Settings, or open tidymote://settings.</source>
        <translation>To środowisko nie ma zasobnika systemowego: kliknij prawym przyciskiem Tidymote w przeglądzie programów, by wybrać blokadę lub otworzyć ustawienia, albo otwórz tidymote://settings.</translation>
    </message>
</context>
</TS>
