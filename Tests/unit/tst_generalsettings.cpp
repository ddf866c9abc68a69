/*
 * Drives the General settings view with key presses and checks both directions: choices must reach
 * the settings store, and changes made through the model, the updater or the file itself must show
 * in the open view. The temporary folder, the updater and the permission model last for the whole
 * run, while the settings model is rebuilt before each test and the view is dropped after it.
 * Tests put their starting values in place first and then call openView, some of them twice to see
 * what a new view reads back.
 */
#include "AppSettings.h"
#include "GeneralSettings.h"
#include "PermissionModel.h"
#include "RecordingUpdaterDialogs.h"
#include "UpdateController.h"
#include "Unwritable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <cstdio>

// The General tab's model and pickers over the real settings store (in a private config
// folder), picked with the keyboard as a user without a mouse would.
class TestGeneralSettings : public QObject {
    Q_OBJECT

    QTemporaryDir config_;
    // quietUpdateController gets the address of this list, so it is declared before updates_ and
    // outlives it. versionRow_andManualCheck reads the dialog names from it.
    QStringList dialogs_;
    std::unique_ptr<UpdateController> updates_;
    std::unique_ptr<PermissionModel> permission_;
    std::unique_ptr<GeneralSettingsModel> settings_;
    // Built from the three objects above. Members are destroyed in reverse order, so being
    // declared last makes the view go first.
    std::unique_ptr<GeneralSettingsView> view_;

    SettingsStore& store() { return AppSettings::store(); }

    void openView() {
        // The new view is complete before the assignment destroys the old one. On a second call
        // both exist for a moment, and pointers to the old view's widgets are dangling afterwards.
        view_ = std::make_unique<GeneralSettingsView>(*settings_, *updates_, *permission_);
    }

    // Walks the closed picker with the arrow keys to `text`, as the keyboard does.
    static bool pick(QComboBox* picker, const QString& text) {
        // Home gives the walk a known start at the first entry, whatever was shown before.
        QTest::keyClick(picker, Qt::Key_Home);
        // Bounded by count(), so a text that is not on offer ends the loop and gives false instead
        // of hanging. "10 minutes", the fifth length, takes four presses of Down.
        for (int step = 0; step < picker->count() && picker->currentText() != text; ++step)
            QTest::keyClick(picker, Qt::Key_Down);
        return picker->currentText() == text;
    }

private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        // Has to come before the first use of AppSettings in this class, so that the store opens
        // in the temporary folder and not in the user's own configuration.
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        AppSettings::registerDefaults();
        updates_ = quietUpdateController(&dialogs_);
        permission_ = std::make_unique<PermissionModel>([] { return true; });
    }
    // Removing both keys puts each test back on the fallbacks. The updater's setting is not reset
    // here, so tests that depend on it set it themselves first.
    void init() {
        store().remove(AppSettings::Key::openMode);
        store().remove(AppSettings::Key::lockLength);
        settings_ = std::make_unique<GeneralSettingsModel>();
    }
    // The view has to go before the next init() replaces the model it was built on.
    void cleanup() { view_.reset(); }
    void cleanupTestCase() { updates_.reset(); }

    void nothingStored_showsLockKeyboardAndTwoMinutes() {
        openView();
        QCOMPARE(view_->openModePicker()->currentText(), QStringLiteral("Lock keyboard"));
        QCOMPARE(view_->lockLengthPicker()->currentText(), QStringLiteral("2 minutes"));
        // Lengths are stored in seconds: 2 minutes is 120.
        QCOMPARE(store().value(AppSettings::Key::lockLength), QVariant(120)); // the fallback
        // Showing a fallback must not write it. Either there is no file yet, or it holds no value
        // for this key.
        QVERIFY(!QFile::exists(store().fileName()) || !store().string(AppSettings::Key::lockLength));
    }

    void pickers_offerEveryChoiceInOrder() {
        openView();
        QStringList modes, lengths;
        for (int i = 0; i < view_->openModePicker()->count(); ++i)
            modes << view_->openModePicker()->itemText(i);
        for (int i = 0; i < view_->lockLengthPicker()->count(); ++i)
            lengths << view_->lockLengthPicker()->itemText(i);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(modes, (QStringList{"Lock keyboard", "Lock keyboard and trackpad", "Clean screen"}));
        QCOMPARE(lengths, (QStringList{"1 minute", "2 minutes", "3 minutes", "5 minutes", "10 minutes"}));
    }

    void unknownStoredValues_showTheFallbacksAndStayUntilPicked() {
        // 90 seconds lies between the offered 60 and 120, and "trackpad" is none of the stored
        // mode names, so neither picker has an entry for its value.
        store().setInteger(AppSettings::Key::lockLength, 90);
        store().setString(AppSettings::Key::openMode, QStringLiteral("trackpad"));
        openView();
        QCOMPARE(view_->lockLengthPicker()->currentText(), QStringLiteral("2 minutes"));
        QCOMPARE(view_->openModePicker()->currentText(), QStringLiteral("Lock keyboard"));
        // Opening the view must leave the unknown values in the store, although the pickers show
        // something else.
        QCOMPARE(store().integer(AppSettings::Key::lockLength), 90LL);
        QCOMPARE(store().string(AppSettings::Key::openMode), std::optional(QStringLiteral("trackpad")));

        QVERIFY(pick(view_->lockLengthPicker(), QStringLiteral("10 minutes")));
        QCOMPARE(store().integer(AppSettings::Key::lockLength), 600LL);
        // Picking a length replaces only the length: 90 became 600, while the unknown mode is
        // still there.
        QCOMPARE(store().string(AppSettings::Key::openMode), std::optional(QStringLiteral("trackpad")));
    }

    void picking_storesTheChoice_data() {
        QTest::addColumn<bool>("modePicker");
        QTest::addColumn<QString>("option");
        // A QVariant because the rows hold two kinds of value: seconds for a length, such as 10 *
        // 60 = 600, and a name for a mode.
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("10 minutes") << false << "10 minutes" << QVariant(600LL);
        QTest::newRow("1 minute") << false << "1 minute" << QVariant(60LL);
        QTest::newRow("clean screen") << true << "Clean screen" << QVariant("screen");
        QTest::newRow("keyboard and trackpad")
            << true << "Lock keyboard and trackpad" << QVariant("keyboardAndTrackpad");
        QTest::newRow("lock keyboard") << true << "Lock keyboard" << QVariant("keyboard");
    }
    void picking_storesTheChoice() {
        QFETCH(bool, modePicker);
        QFETCH(QString, option);
        QFETCH(QVariant, stored);
        openView();
        QComboBox* picker = modePicker ? view_->openModePicker() : view_->lockLengthPicker();
        QVERIFY(pick(picker, option));
        if (modePicker)
            QCOMPARE(store().string(AppSettings::Key::openMode), std::optional(stored.toString()));
        else
            QCOMPARE(store().integer(AppSettings::Key::lockLength), stored.toLongLong());

        // What a freshly opened tab reads back.
        openView();
        // Fetched again because the earlier pointer belonged to the view that openView just
        // destroyed.
        picker = modePicker ? view_->openModePicker() : view_->lockLengthPicker();
        QCOMPARE(picker->currentText(), option);
    }

    void modelWrite_isReadBackByTheViewWhenAnnounced() {
        openView();
        QStringList seen;
        // Connected after openView on purpose: direct connections run in the order they were made,
        // so this observer comes after any that the view made while it was built.
        connect(settings_.get(), &GeneralSettingsModel::changed, this, [&] {
            seen << view_->lockLengthPicker()->currentText() << QString::number(settings_->lockLength());
        });
        // 300 seconds is "5 minutes". The expected list has one pair of entries, so the signal
        // must fire exactly once for this write.
        settings_->setLockLength(300);
        // The view had already re-rendered from the store when the observer looked.
        QCOMPARE(seen, (QStringList{"5 minutes", "300"}));
        settings_->setOpenMode(LockMode::screen);
        QCOMPARE(view_->openModePicker()->currentText(), QStringLiteral("Clean screen"));
    }

    void toggle_followsTheUpdater() {
        updates_->setAutomaticallyChecks(true);
        openView();
        QCheckBox* toggle = view_->automaticChecksToggle();
        QCOMPARE(toggle->text(), QStringLiteral("Check for updates automatically"));
        QVERIFY(toggle->isChecked());
        QTest::keyClick(toggle, Qt::Key_Space);
        QVERIFY(!updates_->automaticallyChecks());

        // Reopened, the tab shows the updater's setting, not a copy of its own.
        openView();
        QVERIFY(!view_->automaticChecksToggle()->isChecked());
        // Changed without reopening, so the check box in the open view has to follow the updater
        // by itself.
        updates_->setAutomaticallyChecks(true);
        QVERIFY(view_->automaticChecksToggle()->isChecked());
    }

    // Someone else changes the file (a sync tool, say) while the tab is open.
    void changeBehindTheApp_showsInTheOpenTab() {
        updates_->setAutomaticallyChecks(true);
        openView();
        QVERIFY(view_->automaticChecksToggle()->isChecked());
        const QString path = store().fileName();
        // Written beside the real file, so the rename stays within one file system and swaps the
        // whole content in one step. A reader never sees a half-written file.
        const QString incoming = path + QStringLiteral(".incoming");
        {
            // The inner block closes the file, and so flushes it, before the rename.
            QFile file(incoming);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[General]\nlock.length=300\nlock.openMode=screen\n\n"
                       "[Updater]\nautomaticallyChecks=false\n");
        }
        // std::rename replaces an existing target on POSIX systems, whereas QFile::rename refuses
        // to.
        QCOMPARE(std::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(path).constData()), 0);
        // The change is noticed through the event loop some time after the rename, so these checks
        // poll instead of comparing once.
        QTRY_COMPARE(view_->lockLengthPicker()->currentText(), QStringLiteral("5 minutes"));
        QTRY_COMPARE(view_->openModePicker()->currentText(), QStringLiteral("Clean screen"));
        QTRY_VERIFY(!view_->automaticChecksToggle()->isChecked());
    }

    // A choice the settings file cannot take: the user is told, and sees what is stored.
    void unstorableChoice_isSaidAndTheStoredValueShown_data() {
        QTest::addColumn<bool>("toggle");
        QTest::newRow("a length picked") << false;
        QTest::newRow("the update box") << true;
    }
    void unstorableChoice_isSaidAndTheStoredValueShown() {
        QFETCH(bool, toggle);
        updates_->setAutomaticallyChecks(true);
        // 180 differs from the fallback of 120, so "3 minutes" further down can only come from the
        // stored value.
        store().setInteger(AppSettings::Key::lockLength, 180);
        openView();
        QFile file(store().fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Kept byte for byte, to show later that the failed write left the file untouched.
        const QByteArray stored = file.readAll();
        file.close();
        {
            // Lives only for the key press, so the locked object is gone before the alert and the
            // file are examined.
            Unwritable locked(store().fileName());
            if (!locked.ok())
                QSKIP("This file system cannot make a file unwritable for this user.");
            if (toggle)
                QTest::keyClick(view_->automaticChecksToggle(), Qt::Key_Space);
            else
                QTest::keyClick(view_->lockLengthPicker(), Qt::Key_End);
        }
        // The alert must already exist when the key click returns, so it may not hold up the
        // caller until it is answered. Only its appearance on screen is waited for.
        QMessageBox* alert = view_->writeFailureAlert();
        QVERIFY(alert != nullptr);
        QTRY_VERIFY(alert->isVisible());
        QCOMPARE(alert->text(), QStringLiteral("Tidymote couldn't save this setting"));
        QVERIFY2(alert->informativeText().contains(store().fileName())
                     && alert->informativeText().endsWith(QStringLiteral("The setting stays as it was.")),
                 qPrintable(alert->informativeText()));
        // Both controls are checked in both rows: the one that was used has to fall back to the
        // stored value, and the other must not have moved.
        QCOMPARE(view_->lockLengthPicker()->currentText(), QStringLiteral("3 minutes"));
        QVERIFY(view_->automaticChecksToggle()->isChecked());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), stored);
        QCOMPARE(updates_->automaticallyChecks(), true);
        QCOMPARE(settings_->lockLength(), 180);
        // Accepting dismisses the alert, and the view must then report none. That may take a turn
        // of the event loop, hence the polling.
        alert->accept();
        QTRY_VERIFY(view_->writeFailureAlert() == nullptr);
    }

    void versionRow_andManualCheck() {
        openView();
        QCOMPARE(view_->versionLabel()->text(), QStringLiteral("Version ") + versionString());
        QCOMPARE(versionString(), QStringLiteral(TIDYMOTE_VERSION " (" TIDYMOTE_BUILD ")"));
        QCOMPARE(view_->checkForUpdatesButton()->text(), QStringLiteral("Check for Updates\u2026"));
        // The list is shared by the whole run, so earlier entries are cleared to make first()
        // belong to this check.
        dialogs_.clear();
        QTest::keyClick(view_->checkForUpdatesButton(), Qt::Key_Space);
        QTRY_VERIFY(!dialogs_.isEmpty());
        QCOMPARE(dialogs_.first(), QStringLiteral("checking"));
    }

    // An empty text counts as missing, just like an absent optional. A missing version becomes
    // "dev", and a missing build drops the brackets: "1.4" and "27" give "1.4 (27)", while "1.4"
    // alone stays "1.4".
    void versionString_coversTheBundleCases_data() {
        QTest::addColumn<std::optional<QString>>("version");
        QTest::addColumn<std::optional<QString>>("build");
        QTest::addColumn<QString>("expected");
        QTest::newRow("version and build") << std::optional<QString>("1.4") << std::optional<QString>("27")
                                           << "1.4 (27)";
        QTest::newRow("build only") << std::optional<QString>() << std::optional<QString>("27") << "dev (27)";
        QTest::newRow("neither") << std::optional<QString>() << std::optional<QString>() << "dev";
        QTest::newRow("version only") << std::optional<QString>("1.4") << std::optional<QString>() << "1.4";
        QTest::newRow("empty texts") << std::optional<QString>("") << std::optional<QString>("") << "dev";
    }
    void versionString_coversTheBundleCases() {
        QFETCH(std::optional<QString>, version);
        QFETCH(std::optional<QString>, build);
        QFETCH(QString, expected);
        QCOMPARE(::versionString(version, build), expected);
    }
};

QTEST_MAIN(TestGeneralSettings)
#include "tst_generalsettings.moc"
