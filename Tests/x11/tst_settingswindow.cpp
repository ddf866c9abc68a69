/*
 * Drives the settings window with real pointer and key input and checks its size and place, the
 * controls of the General tab, the accessibility row and where the updater's boxes open. One
 * window, update controller and permission model are built in initTestCase and shared, so the
 * tests depend on their declaration order: each finds the window as the one before left it. The
 * update dialog test builds its own controller and window against a local feed server and shares
 * just the permission model. The desktop's answer about access is played by a flag, which the
 * window shows only after the permission model has read it again.
 */
#include "AppSettings.h"
#include "Appearance.h"
#include "ButtonRoom.h"
#include "FeedServer.h"
#include "GeneralSettings.h"
#include "PermissionModel.h"
#include "RecordingUpdaterDialogs.h"
#include "SettingsControls.h"
#include "SettingsWindow.h"
#include "StandardUpdaterDialogs.h"
#include "UpdateController.h"
#include "XInput.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

// The settings window and its General tab on a real X server, driven by real clicks.
class TestSettingsWindow : public QObject {
    Q_OBJECT

    QTemporaryDir config_;
    // Passed by address to the shared update controller, so it must outlive updates_.
    QStringList dialogs_;
    // The permission model reads this through a callback. Changing it does nothing to the window
    // until something makes the model refresh.
    bool trusted_ = false;
    std::unique_ptr<UpdateController> updates_;
    std::unique_ptr<PermissionModel> permission_;
    // Constructed with references to the two objects above, so it is declared after them and must
    // be destroyed before them.
    std::unique_ptr<SettingsWindowController> settings_;

    GeneralSettingsView* general() const { return settings_->generalView(); }

    // Focus on the bare window counts as no control focused, and so does no focus at all.
    static bool noControlFocused(QWidget* window) {
        QWidget* focus = QApplication::focusWidget();
        return focus == nullptr || focus == window;
    }

    // The symbol, the label and the button must change together: exactly one of the label and the
    // button shows. isVisible() needs the window itself to be on screen, so call this only while
    // it is shown.
    void verifyAccessRow(bool granted) {
        QCOMPARE(general()->accessibilitySymbol(),
                 granted ? QStringLiteral("checkmark.circle.fill")
                         : QStringLiteral("exclamationmark.triangle.fill"));
        QCOMPARE(general()->allowedLabel()->isVisible(), granted);
        QCOMPARE(general()->openSystemSettingsButton()->isVisible(), !granted);
    }

    void verifyExactlyAsTallAsTheForm() {
        QWidget* window = settings_->window();
        // Equal minimum and maximum sizes mean the user cannot resize the window, so the height it
        // gives itself has to be right.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QCOMPARE(window->width(), 460);
        QCOMPARE(general()->width(), 460);
        // Maps the row just past the form's end into the window. It equals the window's height
        // only if the form reaches the bottom edge with nothing left over or cut.
        QCOMPARE(general()->mapTo(window, QPoint(0, general()->height())).y(), window->height());
        // The last group ends one margin above the bottom: no stretched space, nothing cut.
        QWidget* last = general()->checkForUpdatesButton()->parentWidget();
        // bottom() is the last row inside the group, so 1 is added to get its edge, then the
        // margin of 20. A group at row 300 that is 80 high has bottom() 379, and the form must be
        // 379 + 1 + 20 = 400 high.
        QCOMPARE(last->geometry().bottom() + 1 + 20, general()->height());
        for (QWidget* group : {last, general()->openModePicker()->parentWidget()})
            QCOMPARE(group->height(), group->sizeHint().height());
    }

private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        // Has to come before the first use of the settings. Later, the tests would read and change
        // the configuration of whoever runs them.
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        AppSettings::registerDefaults();
        Appearance::installStyle();  // as the app does at launch
        updates_ = quietUpdateController(&dialogs_);
        // The callback captures this and not the flag's value, so each refresh sees what a test
        // has set since.
        permission_ = std::make_unique<PermissionModel>([this] { return trusted_; });
        settings_ = std::make_unique<SettingsWindowController>(*permission_, *updates_);
    }
    void cleanupTestCase() {
        // The window goes first because it was given a reference to the update controller.
        settings_.reset();
        updates_.reset();
    }

    // Must stay the first test: it expects a window that has never been shown, and an open mode,
    // permission and position no other test has touched.
    void firstShow_centredOnTheGeneralTabWithNoFocus() {
        QWidget* window = settings_->window();
        QVERIFY(!window->isVisible());
        settings_->show();
        QVERIFY(QTest::qWaitForWindowActive(window, XInput::deadline));
        QCOMPARE(settings_->selectedTab(), SettingsTab::general);
        QVERIFY(settings_->tabButton(SettingsTab::general)->isChecked());
        QCOMPARE(settings_->tabButton(SettingsTab::general)->text(), QStringLiteral("General"));
        QVERIFY(!settings_->tabButton(SettingsTab::general)->icon().isNull());
        QCOMPARE(window->windowTitle(), QStringLiteral("General"));
        QVERIFY(noControlFocused(window));
        verifyExactlyAsTallAsTheForm();
        verifyAccessRow(false);
        QCOMPARE(general()->openSystemSettingsButton()->text(), QStringLiteral("Show How"));
        verifyRoomyButtons(window);
        XInput::screenshot(QStringLiteral("settings-not-allowed"), window);

        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // geometry() leaves out the window frame, so a perfectly centred window is still a little
        // off here: a title bar of 30 moves the centre down by 15. Hence the wider tolerance for
        // y.
        const QPoint offset = window->geometry().center() - area.center();
        QVERIFY2(qAbs(offset.x()) <= 20 && qAbs(offset.y()) <= 40,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    }

    void infoPopovers_openAndCloseOnTheTab() {
        settings_->show();
        QVERIFY(QTest::qWaitForWindowActive(settings_->window(), XInput::deadline));
        InfoButton* opening = general()->openModeLabel()->infoButton();
        InfoButton* length = general()->lockLengthLabel()->infoButton();
        InfoButton* access = general()->accessibilityLabel()->infoButton();
        QCOMPARE(opening->toolTip(),
                 QStringLiteral("What happens when you open Tidymote from your apps menu or launcher. "
                                "The tray icon offers every kind of lock whatever this is set to."));
        QCOMPARE(access->toolTip(),
                 QStringLiteral("Tidymote blocks keys and clicks only while a lock runs, through your "
                                "desktop's own controls. It uses this access for nothing else and never "
                                "records what you type."));

        QVERIFY(XInput::click(opening));
        QTRY_VERIFY_WITH_TIMEOUT(opening->popover() && opening->popover()->isVisible(), XInput::deadline);
        QTRY_COMPARE_WITH_TIMEOUT(opening->popover()->arrowTip(),
                                  opening->mapToGlobal(QPoint(opening->width() / 2, opening->height())),
                                  XInput::deadline);
        XInput::screenshot(QStringLiteral("settings-info-popover"), settings_->window(),
                           opening->popover()->frameGeometry());

        // The bubble covers the rows below it: the same button closes it.
        QVERIFY(XInput::click(opening));
        // The popover is used here without a null check, so the test relies on the button keeping
        // its popover after closing it.
        QTRY_VERIFY_WITH_TIMEOUT(!opening->state().shown() && !opening->popover()->isVisible(),
                                 XInput::deadline);

        QVERIFY(XInput::click(length));
        QTRY_VERIFY_WITH_TIMEOUT(length->popover() && length->popover()->isVisible(), XInput::deadline);
        QVERIFY(length->popover() != opening->popover());
        // Opening one bubble must leave the state of the other buttons alone, both the one used
        // before and the one never clicked.
        QVERIFY(!opening->state().shown() && !access->state().shown());
        QVERIFY(XInput::key("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(!length->state().shown() && !length->popover()->isVisible(),
                                 XInput::deadline);
    }

    void picker_withThePointer_storesThePick() {
        settings_->show();
        QVERIFY(QTest::qWaitForWindowActive(settings_->window(), XInput::deadline));
        QComboBox* picker = general()->openModePicker();
        QVERIFY(XInput::click(picker));
        // The list opens as a separate popup, and its rows have no place on screen to click until
        // it is visible.
        QTRY_VERIFY_WITH_TIMEOUT(picker->view()->isVisible(), XInput::deadline);
        QAbstractItemView* list = picker->view();
        // The third entry. Its text is checked before the click, so a changed order of entries
        // fails there and not as a puzzling stored value.
        const QModelIndex screen = picker->model()->index(2, 0);
        QCOMPARE(screen.data().toString(), QStringLiteral("Clean screen"));
        QVERIFY(XInput::click(list->viewport()->mapToGlobal(list->visualRect(screen).center())));
        // string() returns an optional, so a key that was never written differs from every stored
        // text and cannot pass. The stored value is the short name, not the text shown in the
        // picker.
        QTRY_COMPARE_WITH_TIMEOUT(AppSettings::store().string(AppSettings::Key::openMode),
                                  std::optional(QStringLiteral("screen")), XInput::deadline);
        QCOMPARE(picker->currentText(), QStringLiteral("Clean screen"));

        // Clicked twice, off and on again, so both directions are seen to reach the controller and
        // the setting ends as it began. The first check holds only if automatic checks start
        // switched on.
        QVERIFY(XInput::click(general()->automaticChecksToggle()));
        QTRY_COMPARE_WITH_TIMEOUT(updates_->automaticallyChecks(), false, XInput::deadline);
        QVERIFY(XInput::click(general()->automaticChecksToggle()));
        QTRY_COMPARE_WITH_TIMEOUT(updates_->automaticallyChecks(), true, XInput::deadline);
    }

    void accessRow_followsThePermissionWhileOpen() {
        XInput::OtherApplication other;
        settings_->show();
        QWidget* window = settings_->window();
        QVERIFY(QTest::qWaitForWindowActive(window, XInput::deadline));
        verifyAccessRow(false);

        // Each turn reverses the current answer, so the wait cannot succeed on the old row. Ending
        // with false leaves the flag as the next tests expect it.
        for (bool granted : {true, false}) {
            // The other application takes the activation first. Without that the window would stay
            // active, and the click would not count as a return to the app.
            QVERIFY(other.activate());
            trusted_ = granted;
            // Back to the app by clicking into the window, on the version text.
            QVERIFY(XInput::click(general()->versionLabel()));
            QTRY_COMPARE_WITH_TIMEOUT(general()->allowedLabel()->isVisible(), granted, XInput::deadline);
            verifyAccessRow(granted);
            // The label and the button that take turns in this row can differ in height, so the
            // fit is checked after every change.
            verifyExactlyAsTallAsTheForm();
            if (granted)
                XInput::screenshot(QStringLiteral("settings-allowed"), window);
        }
    }

    void show_refreshesThePermissionFirst() {
        QWidget* window = settings_->window();
        // Needs the window visible and active, as the test before leaves it, since the key goes to
        // whichever window has the keyboard.
        QVERIFY(XInput::key("ctrl+w"));
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), XInput::deadline);
        trusted_ = true;
        settings_->show();
        // Checked straight after show() with no waiting: the permission must have been read before
        // show() returned, not when the window becomes active later.
        verifyAccessRow(true);
        QVERIFY(QTest::qWaitForWindowActive(window, XInput::deadline));
        trusted_ = false;
        // The window stays active, so nothing else would prompt a new reading; the explicit
        // refresh brings the row back to not allowed.
        permission_->refresh();
        verifyAccessRow(false);
    }

    // The updater's boxes open where the check was asked for: over the settings window,
    // even with the pointer on the other monitor, the wait and the answer that replaces
    // it alike; asked from the tray, with no window of the app in front, on the monitor
    // with the pointer.
    void updateDialogs_openWhereTheCheckWasAsked_data() {
        QTest::addColumn<bool>("fromTheWindow");
        QTest::addColumn<bool>("answered");
        QTest::newRow("settings window, the wait") << true << false;
        QTest::newRow("settings window, the answer") << true << true;
        QTest::newRow("tray, the wait") << false << false;
    }
    void updateDialogs_openWhereTheCheckWasAsked() {
        QFETCH(bool, fromTheWindow);
        QFETCH(bool, answered);
        FeedServer server;
        // The feed offers build 2 against the configured build 1, so an update is announced. In
        // the other case the server stays silent, which keeps the waiting box up long enough to
        // measure.
        if (answered)
            server.serveJson("/feed.json", "{\"version\": \"2.0\", \"build\": \"2\", "
                                           "\"releasePage\": \"https://tidymote.io/r\"}");
        else
            server.serve("/feed.json", {FeedServer::Mode::silent, 200, {}, {}});
        UpdaterConfiguration configuration;
        configuration.feedAddress = server.url("/feed.json");
        configuration.currentVersion = QStringLiteral("1.0");
        configuration.currentBuild = QStringLiteral("1");
        configuration.userAgent = QStringLiteral("Tidymote-test");
        configuration.hasImmediateFocus = [] { return false; };
        // A controller with the standard dialogs, since the shared one was built with quiet ones.
        // The declaration order matters: on return the window goes first, then the controller,
        // then the server.
        UpdateController updates(configuration,
                                 std::make_unique<StandardUpdaterDialogs>(QStringLiteral("Tidymote")));
        SettingsWindowController settings(*permission_, updates);
        QWidget* window = settings.window();
        // Expects two monitors side by side. If each is 1280 wide, x = 10 is on the first and x =
        // 1290 on the second; screenAt() returns null where there is no screen.
        QScreen* left = QGuiApplication::screenAt(QPoint(10, 10));
        QScreen* right = QGuiApplication::screenAt(QPoint(1290, 10));
        QVERIFY(left != nullptr && right != nullptr && left != right);

        QRect target;
        if (fromTheWindow) {
            settings.show();
            QVERIFY(QTest::qWaitForWindowActive(window, XInput::deadline));
            // Deliberately not the middle of the monitor: on one 1280 wide, the window of 460 has
            // its centre at about 300 + 230 = 530 and not 640, so a box centred on the screen
            // instead of the window fails.
            QVERIFY(XInput::moveWindow(window, right->geometry().topLeft() + QPoint(300, 120)));
            QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), XInput::deadline);
            // The pointer stays on the other monitor: the button is pressed from the keyboard.
            QVERIFY(XInput::moveTo(left->geometry().center()));
            settings.generalView()->checkForUpdatesButton()->setFocus();
            QVERIFY(XInput::key(QStringLiteral("space")));
            // Read after the move, because the box is compared with where the window is now.
            target = window->frameGeometry();
        } else {
            // This case holds only while the app has no active window, so it waits for windows of
            // earlier rows to lose the activation.
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == nullptr, XInput::deadline);
            // The pointer is 200 and 100 away from the centre, beyond the tolerances below, so a
            // box placed at the pointer does not pass as centred.
            QVERIFY(XInput::moveTo(right->geometry().center() + QPoint(200, 100)));
            updates.checkForUpdates();  // what the tray menu's item does
            target = right->availableGeometry();
        }

        const QString headline = answered ? QStringLiteral("A new version of Tidymote is available")
                                          : QStringLiteral("Checking for updates\u2026");
        QMessageBox* box = nullptr;
        // Runs again on every poll, because the box appears late and, in the answered case, a
        // waiting box with another headline may come first. The match is kept outside the lambda
        // for the checks that follow.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (auto* shown = qobject_cast<QMessageBox*>(widget);
                        shown && shown->isVisible() && shown->text() == headline)
                        box = shown;
                return box != nullptr;
            }(),
            XInput::deadline);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QTest::qWait(200);  // let the window manager frame it
        const QRect frame = box->frameGeometry();
        const QPoint offset = frame.center() - target.center();
        const QString where = QStringLiteral("box at %1,%2 %3x%4, off the target's centre by %5,%6")
                                  .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                                  .arg(offset.x()).arg(offset.y());
        // The right monitor is correct for every row: the window was moved there, or the pointer
        // was.
        QVERIFY2(right->geometry().contains(frame), qPrintable(where));
        QVERIFY2(qAbs(offset.x()) <= 20 && qAbs(offset.y()) <= 40, qPrintable(where));
        for (QAbstractButton* button : box->buttons())
            QVERIFY2(button->icon().isNull(), qPrintable(button->text()));
        verifyRoomyButtons(box);
        XInput::screenshot(QStringLiteral("update-%1-%2")
                               .arg(fromTheWindow ? QStringLiteral("window") : QStringLiteral("tray"),
                                    answered ? QStringLiteral("answer") : QStringLiteral("wait")),
                           box, fromTheWindow ? window->frameGeometry() : QRect());
    }

    void sameWindow_comesBackWhereItWasLeft() {
        QWidget* window = settings_->window();
        settings_->show();
        QVERIFY(QTest::qWaitForWindowActive(window, XInput::deadline));
        // The window manager may not put the window exactly where it was asked to, so the place it
        // really took is what must be found again, not (120, 90).
        const std::optional<QPoint> settled = XInput::moveWindow(window, QPoint(120, 90));
        QVERIFY(settled);
        const QPoint left = *settled;
        // Click into the window so it surely has the keyboard, and leave a control
        // focused, to see that showing again clears it.
        QVERIFY(XInput::click(general()->versionLabel()));
        QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), XInput::deadline);
        general()->lockLengthPicker()->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(general()->lockLengthPicker()->hasFocus(), XInput::deadline);
        QVERIFY(XInput::key("ctrl+w"));
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), XInput::deadline);

        settings_->show(SettingsTab::general);
        QCOMPARE(settings_->window(), window);
        QVERIFY(QTest::qWaitForWindowActive(window, XInput::deadline));
        QTest::qWait(300); // a late re-centring would show by now
        // Compares the frame's corner, as the window manager places the frame and not the content.
        QCOMPARE(window->frameGeometry().topLeft(), left);
        QCOMPARE(settings_->selectedTab(), SettingsTab::general);
        QVERIFY(noControlFocused(window));
    }
};

QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
