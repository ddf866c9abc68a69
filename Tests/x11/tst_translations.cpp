/*
 * Builds the app's windows under an installed translation and reads texts and sizes back from the
 * live widgets. One test compares the card's strings with a table of expected ones; another walks
 * each window's child widgets through a Checker, which gathers faults in a list that is judged
 * once at the end. The translation goes in before a window is built, and cleanup() takes it out
 * again after each data row. The pseudo-language shows up texts that have no translation, whereas
 * for the real languages just the room is measured.
 */
#include "AppDelegate.h"
#include "AppSettings.h"
#include "Appearance.h"
#include "CountdownLabel.h"
#include "HoldButton.h"
#include "LockCard.h"
#include "LockController.h"
#include "LockNotice.h"
#include "LockTexts.h"
#include "PermissionModel.h"
#include "RecordingUpdaterDialogs.h"
#include "SettingsControls.h"
#include "SettingsWindow.h"
#include "StandardUpdaterDialogs.h"
#include "Translations.h"
#include "TrustCheck.h"
#include "UpdateController.h"
#include "UpdateFeed.h"
#include "WelcomeWindow.h"
#include "XInput.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

#include <functional>

// The app in the user's language, on a real X server: the texts and plural forms of the
// card in a few languages, and every window in every language, and in a pseudo-language
// that wraps each text in brackets and makes it 40 % longer, with nothing left in English
// and nothing cut off.
class TestTranslations : public QObject {
    Q_OBJECT

    QTemporaryDir config_;
    // Passed by pointer to quietUpdateController(), so it is a member and outlives the controllers
    // made inside the test.
    QStringList dialogs_;

    // The pseudo-language goes by English: the app ships no translation of its own for it.
    static QLocale pseudoLocale() { return QLocale(QLocale::English, QLocale::UnitedStates); }

    // Returns what Translations::install() reports: the tests expect an empty string when nothing
    // was loaded ("C") and the name of the loaded translation otherwise ("de" for "de_DE").
    static QString install(const QString& language) {
        if (language == QLatin1String("pseudo"))
            return Translations::install(pseudoLocale(), {QStringLiteral(TIDYMOTE_PSEUDO_DIR)});
        return Translations::install(QLocale(language),
                                     {QStringLiteral(TIDYMOTE_TRANSLATIONS_DIR)});
    }

    // What is wrong with one visible text of `window`, or nothing. `pseudo`: every text
    // must be the pseudo-translation's.
    struct Checker {
        // Switches text() on; the measurements in fits() run for every language.
        bool pseudo;
        QStringList faults;

        // At a fractional scale, sizes round to whole pixels one way or the other: a pixel
        // either way is no cut.
        static constexpr int slack = 1;

        // With `pseudo` set, "Unlock" is a fault and "[Unlock]" is not. The brackets may stand
        // anywhere in the text, so a translated part can have something added before or after it.
        void text(const QString& where, const QString& text) {
            // The product's name is the same in every language.
            if (!pseudo || text.trimmed().isEmpty() || text == QLatin1String("Tidymote")
                || text == QCoreApplication::applicationName())
                return;
            if (!text.contains(QLatin1Char('[')) || !text.contains(QLatin1Char(']')))
                faults << where + QStringLiteral(": not translatable: ") + text;
        }
        // The caller does the measuring and passes the verdict; `text` just tells the reader of
        // the report which string was hit.
        void fits(const QString& where, bool fits, const QString& text) {
            if (!fits)
                faults << where + QStringLiteral(": cut off: ") + text;
        }

        void window(QWidget* window, const QString& name) {
            text(name + QStringLiteral(" title"), window->windowTitle());
            // Grown by `slack` on each side: a widget starting at x = -1 still counts as inside,
            // one at x = -2 does not.
            const QRect inside = window->rect().adjusted(-slack, -slack, slack, slack);
            for (QWidget* widget : window->findChildren<QWidget*>()) {
                // Asks whether the widget shows when `window` does, so parts hidden on purpose are
                // passed over, as are those without any width.
                if (!widget->isVisibleTo(window) || widget->width() <= 0)
                    continue;
                // Gives places such as "de-card-x/QLabel": the window's name, then the widget's
                // class.
                const QString where = name + QLatin1Char('/') + widget->metaObject()->className();
                // Whatever sticks out of the window is cut off by it.
                const QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
                if (!inside.contains(shown))
                    fits(where, false, QStringLiteral("outside the window"));
                // Accessible names and tooltips take no room in the layout, so they are checked
                // for translation and not measured.
                text(where + QStringLiteral(" accessible name"), widget->accessibleName());
                text(where + QStringLiteral(" tooltip"), widget->toolTip());
                // The first cast that matches decides, so HoldButton, read through title(), comes
                // before the general QAbstractButton. The variables declared in these conditions
                // hide the methods of the same name, also in the later branches, hence `this->`.
                if (auto* label = qobject_cast<QLabel*>(widget))
                    this->label(where, label);
                else if (auto* button = qobject_cast<HoldButton*>(widget))
                    holdButton(where, button);
                else if (auto* combo = qobject_cast<QComboBox*>(widget))
                    this->combo(where, combo);
                else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                    this->button(where, window, button);
            }
        }

        void label(const QString& where, QLabel* label) {
            if (!label->pixmap().isNull() || label->text().isEmpty())
                return;
            // Rich text is reduced to what the reader sees, so that tags count neither as text nor
            // as width.
            QTextDocument plain;
            plain.setHtml(label->text());
            const QString shown =
                label->textFormat() == Qt::RichText ? plain.toPlainText() : label->text();
            text(where, shown);
            const QRect room = label->contentsRect();
            // A wrapped label has its width given and grows downwards, so the question is whether
            // the height it needs at that width is there. The line widths measured below would
            // mean nothing for it.
            if (label->wordWrap()) {
                fits(where, label->heightForWidth(label->width()) <= label->height() + slack,
                     shown);
                return;
            }
            // Without wrapping, the widest line must fit across and all lines together must fit
            // down. Two lines of 17 px need 34 px, which passes in a room 33 px high because of
            // `slack`, but not in one of 32 px.
            const QFontMetrics metrics = label->fontMetrics();
            const QStringList lines = shown.split(QLatin1Char('\n'));
            int widest = 0;
            for (const QString& line : lines)
                widest = std::max(widest, metrics.horizontalAdvance(line));
            fits(where,
                 widest <= room.width() + slack
                     && metrics.height() * lines.size() <= room.height() + slack,
                 shown);
        }

        void holdButton(const QString& where, HoldButton* button) {
            text(where, button->title());
            // Width alone is compared here, unlike in button(), which looks at the height as well.
            fits(where, button->sizeHint().width() <= button->width() + slack, button->title());
        }

        void combo(const QString& where, QComboBox* combo) {
            // Goes through the closed list's items too, since an untranslated one would otherwise
            // stay unseen until the list is opened.
            for (int i = 0; i < combo->count(); ++i)
                text(where, combo->itemText(i));
            // The closed box shows the longest item whole, where it is as wide as it asks.
            fits(where, combo->sizeHint().width() <= combo->width() + slack, combo->currentText());
        }

        void button(const QString& where, QWidget* window, QAbstractButton* button) {
            // The standard buttons of a message box carry Qt's own translations.
            auto* box = qobject_cast<QMessageBox*>(window);
            // A null `box` means an ordinary window, and NoButton means a button the app added
            // with a text of its own; both must be translated. A standard Cancel skips this check
            // but is still measured below.
            if (box == nullptr || box->standardButton(button) == QMessageBox::NoButton)
                text(where, button->text());
            // A button without text, such as one with just an icon, has nothing that could be cut
            // off.
            if (!button->text().isEmpty())
                fits(where,
                     button->sizeHint().width() <= button->width() + slack
                         && button->sizeHint().height() <= button->height() + slack,
                     button->text());
        }
    };

    // Shows `window`, waits until it is on screen and laid out, and checks it.
    static void check(Checker& checker, QWidget* window, const QString& name) {
        // show() rather than exec(), so that a message box does not block the test in its own
        // event loop.
        window->show();
        // On failure this leaves check() alone: the test is marked as failed, yet the caller
        // carries on with its next statement.
        QVERIFY2(QTest::qWaitForWindowExposed(window, XInput::deadline), qPrintable(name));
        // Delivers resize and layout events still in the queue; sizes read before that could be
        // those from before the layout.
        QCoreApplication::processEvents();
        checker.window(window, name);
        XInput::screenshot(name, window);
    }

    static void checkAlert(Checker& checker, std::unique_ptr<QMessageBox> box,
                           const QString& name) {
        // The box is owned here and destroyed on return, so nothing may keep a pointer to it.
        check(checker, box.get(), name);
        // No alert may stay visible, because checkUpdaterBoxes() takes the first visible message
        // box it finds for the updater's.
        box->close();
    }

    // Each updater box, as a check goes: they replace one another.
    static void checkUpdaterBoxes(Checker& checker, const QString& language) {
        StandardUpdaterDialogs dialogs(QStringLiteral("Tidymote"));
        // Finds the box by searching the top-level windows, which works as long as no more than
        // one message box is visible at a time.
        const auto current = [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(top); box != nullptr && box->isVisible())
                    return box;
            // The cast gives both returns the type QMessageBox*, which a lambda without a declared
            // return type requires.
            return static_cast<QMessageBox*>(nullptr);
        };
        // The lambdas capture `dialogs` by reference and run in the loop below, while it is still
        // alive. One object serves all steps, so each box takes the place of the one before.
        const std::vector<std::pair<QString, std::function<void()>>> steps{
            {QStringLiteral("checking"), [&] { dialogs.showChecking({}); }},
            {QStringLiteral("up-to-date"),
             [&] { dialogs.showUpToDate(QStringLiteral("1.4"), {}); }},
            {QStringLiteral("update-found"),
             [&] {
                 dialogs.showUpdateFound({QStringLiteral("1.5"), QStringLiteral("60"),
                                          QUrl(QStringLiteral("https://tidymote.io/releases/1.5")),
                                          QString()},
                                         QStringLiteral("1.4"), {});
             }},
            {QStringLiteral("error"),
             [&] {
                 // The reason comes from the feed's own address check, given a plain http address,
                 // so the box is tried with a message the app itself produces.
                 QString reason;
                 UpdateFeed::isUsableFeedAddress(QUrl(QStringLiteral("http://example.org/feed")),
                                                 &reason);
                 dialogs.showError(reason, {});
             }},
        };
        for (const auto& [name, show] : steps) {
            show();
            // Polls, since the box need not be up when show() returns; current() is asked afresh
            // each time.
            QTRY_VERIFY_WITH_TIMEOUT(current() != nullptr, XInput::deadline);
            check(checker, current(), language + QStringLiteral("-update-") + name);
        }
        // Takes down the last box, which current() could otherwise find when the next language is
        // checked.
        dialogs.dismiss();
    }

private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        // Set before the first use of AppSettings, so that settings kept under XDG_CONFIG_HOME
        // land in the temporary directory and not among the user's own.
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        AppSettings::registerDefaults();
        Appearance::installStyle(); // as the app does at launch
    }
    // QtTest calls this after every data row, failed ones included, so no row inherits the
    // language of the one before.
    void cleanup() { Translations::uninstall(); }

    void card_speaksTheLanguage_data() {
        QTest::addColumn<QString>("language");
        // Used twice: as the number of key presses, and as minutes for the length of time.
        QTest::addColumn<long long>("count");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("caught");
        QTest::addColumn<QString>("length");
        // The "C" locale loads no translation, so this row checks the plural forms of the source
        // language itself.
        QTest::newRow("English") << "C" << 1LL << "Keyboard locked"
                                 << "1 key press caught"
                                 << "1 minute";
        QTest::newRow("German, one") << "de_DE" << 1LL << "Tastatur gesperrt"
                                     << "1 Tastendruck abgefangen"
                                     << "1 Minute";
        QTest::newRow("German, many") << "de_DE" << 7LL << "Tastatur gesperrt"
                                      << "7 Tastendrücke abgefangen"
                                      << "7 Minuten";
        QTest::newRow("Polish, one") << "pl_PL" << 1LL << "Klawiatura zablokowana"
                                     << "Przechwycono 1 naciśnięcie klawisza"
                                     << "1 minuta";
        QTest::newRow("Polish, 3") << "pl_PL" << 3LL << "Klawiatura zablokowana"
                                   << "Przechwycono 3 naciśnięcia klawiszy"
                                   << "3 minuty";
        QTest::newRow("Polish, 5") << "pl_PL" << 5LL << "Klawiatura zablokowana"
                                   << "Przechwycono 5 naciśnięć klawiszy"
                                   << "5 minut";
        // 22 takes the form of 3 and not that of 5: Polish goes by the last digit for 2 to 4,
        // except in 12 to 14.
        QTest::newRow("Polish, 22") << "pl_PL" << 22LL << "Klawiatura zablokowana"
                                    << "Przechwycono 22 naciśnięcia klawiszy"
                                    << "22 minuty";
        // Russian uses the singular for 21, as the number ends in 1.
        QTest::newRow("Russian, 21") << "ru_RU" << 21LL << "Клавиатура заблокирована"
                                     << "Перехвачено 21 нажатие клавиш"
                                     << "21 минута";
        QTest::newRow("Russian, 3") << "ru_RU" << 3LL << "Клавиатура заблокирована"
                                    << "Перехвачено 3 нажатия клавиш"
                                    << "3 минуты";
        // 11 is the exception to that: it ends in 1 but takes the form for many.
        QTest::newRow("Russian, 11") << "ru_RU" << 11LL << "Клавиатура заблокирована"
                                     << "Перехвачено 11 нажатий клавиш"
                                     << "11 минут";
        // Japanese has a single form for all counts, so one row is enough.
        QTest::newRow("Japanese") << "ja_JP" << 2LL << "キーボードをロック中"
                                  << "2 回のキー入力を遮断"
                                  << "2 分";
        QTest::newRow("Brazilian Portuguese") << "pt_BR" << 2LL << "Teclado bloqueado"
                                              << "2 teclas interceptadas"
                                              << "2 minutos";
        QTest::newRow("Chinese") << "zh_CN" << 2LL << "键盘已锁定"
                                 << "已拦截 2 次按键"
                                 << "2 分钟";
    }
    void card_speaksTheLanguage() {
        QFETCH(QString, language);
        QFETCH(long long, count);
        QFETCH(QString, headline);
        QFETCH(QString, caught);
        QFETCH(QString, length);
        const QString loaded = install(language);
        // Holds in both directions: "C" must load nothing, and every other language must load
        // something, or the rows would be comparing source texts.
        QCOMPARE(loaded.isEmpty(), language == QLatin1String("C"));

        LockCard card;
        card.configure(LockMode::keyboard);
        card.showCaught(count);
        QCOMPARE(card.headline->text(), headline);
        QCOMPARE(card.caught->text(), caught);
        // LockTexts::length() takes seconds: a count of 7 gives 420, which must read "7 Minuten"
        // in German.
        QCOMPARE(LockTexts::length(count * 60), length);
        // The table has no column for the button, so for other languages it is enough that the
        // title differs from the English one.
        if (language == QLatin1String("C"))
            QCOMPARE(card.unlockButton->title(), QStringLiteral("Unlock"));
        else
            QVERIFY(card.unlockButton->title() != QLatin1String("Unlock"));
    }

    // Qt's own buttons in the same language, where Qt's translations are installed.
    void standardButtons_followTheLanguage() {
        // Without Qt's own file the button would stay English whatever the app does, so the test
        // is skipped rather than failed.
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                           + QStringLiteral("/qtbase_de.qm")))
            QSKIP("Qt's translations are not installed (qt6-translations-l10n)");
        QCOMPARE(install(QStringLiteral("de_DE")), QStringLiteral("de"));
        QMessageBox box;
        QAbstractButton* cancel = box.addButton(QMessageBox::Cancel);
        // The '&' marks the shortcut letter, whose place may differ between translations, so it is
        // dropped before comparing.
        QCOMPARE(cancel->text().remove(QLatin1Char('&')), QStringLiteral("Abbrechen"));
    }

    void everyWindow_translatedAndWhole_data() {
        QTest::addColumn<QString>("language");
        // The one row in which untranslated texts are found; the languages below are checked for
        // cut-off texts.
        QTest::newRow("pseudo") << "pseudo";
        for (const char* language : {"de", "fr", "es", "it", "pt_BR", "pl", "ru", "ja", "zh_CN"})
            QTest::newRow(language) << language;
    }
    void everyWindow_translatedAndWhole() {
        QFETCH(QString, language);
        // A missing translation file ends the row here; otherwise the English texts would be
        // measured and could pass.
        QVERIFY(!install(language).isEmpty());
        Checker checker{language == QLatin1String("pseudo"), {}};

        // The card in each mode, with a count and a countdown, and with each note that can
        // stand in for its hint.
        for (LockMode mode : LockMode::allCases()) {
            LockCard card;
            card.configure(mode);
            card.showCaught(12);
            // Set directly from a session made on the spot, so no lock has to run for the
            // countdown to show.
            card.countdown->setText(LockTexts::countdown(LockSession(mode, 120, 0), 0));
            const QString name =
                language + QStringLiteral("-card-") + QString::fromUtf8(mode.rawValue().data());
            check(checker, &card, name);
            for (InputRefusal why : {InputRefusal::keyboardInUse, InputRefusal::pointerInUse,
                                     InputRefusal::keyboardAlone, InputRefusal::unavailable}) {
                // The card is already on screen, so each note replaces the last one in place. The
                // events are processed for the new layout, then the checker is called directly,
                // without another screenshot.
                card.showNote(LockController::notSwitchedText(why));
                QCoreApplication::processEvents();
                checker.window(&card, name + QStringLiteral("-note"));
            }
        }
        // The notices after a lock.
        for (InputRefusal why : {InputRefusal::keyboardInUse, InputRefusal::pointerInUse,
                                 InputRefusal::keyboardAlone, InputRefusal::unavailable}) {
            LockNotice notice;
            // Looked up in LockController's translation context; the same English text listed
            // under another class would not be found.
            notice.setTexts(LockController::tr("Nothing is locked"),
                            LockController::cannotStartText(why));
            check(checker, &notice,
                  language + QStringLiteral("-notice-") + QString::number(int(why)));
        }

        // The welcome window and the settings window, with and without the permission.
        for (const bool trusted : {false, true}) {
            const QString state =
                trusted ? QStringLiteral("-allowed") : QStringLiteral("-not-allowed");
            // The answer comes from the lambda, so both states can be shown whatever the system
            // allows. Declared before the two window controllers, it is destroyed after them.
            PermissionModel permission([trusted] { return trusted; });
            // The callback does nothing, so the window cannot start a lock through it.
            WelcomeWindowController welcome(permission, [](LockMode) {});
            check(checker, welcome.window(), language + QStringLiteral("-welcome") + state);
            welcome.window()->hide();

            const std::unique_ptr<UpdateController> updates = quietUpdateController(&dialogs_);
            SettingsWindowController settings(permission, *updates);
            // Opened through its controller first, so that whatever the controller does on opening
            // has happened before the check; the second show() in check() changes nothing on a
            // visible window.
            settings.show();
            check(checker, settings.window(), language + QStringLiteral("-settings") + state);
            // The popovers are opened in one of the two passes, so once per language.
            if (!trusted) {
                for (InfoButton* info : settings.window()->findChildren<InfoButton*>()) {
                    info->click();
                    // The popover may not exist until the click has been handled, so the pointer
                    // is tested anew on each try before it is used.
                    QTRY_VERIFY_WITH_TIMEOUT(info->popover() != nullptr
                                                 && info->popover()->isVisible(),
                                             XInput::deadline);
                    check(checker, info->popover(), language + QStringLiteral("-info"));
                    info->popover()->hide();
                }
            }
            settings.window()->hide();
        }

        // The alerts, and the updater's boxes.
        checkAlert(checker, AppDelegate::makeKeyboardAloneAlert(),
                   language + QStringLiteral("-alert-gnome"));
        // The alert is made for each kind of session by argument, so the kind the test itself runs
        // in does not matter; the number in the name keeps the screenshots apart.
        for (SessionKind session : {SessionKind::x11, SessionKind::gnome, SessionKind::wayland})
            checkAlert(checker, AppDelegate::makePermissionAlert(session),
                       language + QStringLiteral("-alert-") + QString::number(int(session)));
        checkUpdaterBoxes(checker, language);

        // Judged after the last window, so that one run lists the faults of all windows, one per
        // line, instead of stopping at the first.
        QVERIFY2(checker.faults.isEmpty(), qPrintable(checker.faults.join(QLatin1Char('\n'))));
    }
};

// Creates the application object before the test object, as widgets cannot be built without it.
QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
