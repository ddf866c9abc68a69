#pragma once

#include "Clock.h"
#include "LockSession.h"
#include "TrustCheck.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class LockController;
class PermissionModel;
class QMenu;
class QMessageBox;
class QSystemTrayIcon;
class QTimer;
class SettingsWindowController;
class TrayIcon;
class UpdateController;
class WelcomeWindowController;
enum class SettingsTab;

// Owns every long-lived object of the app, wires them together when launching finishes,
// decides whether to lock at once, and answers the tray icon, URL commands, reopening and
// quitting.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // The answers of the alert a keyboard lock gets where the keyboard cannot be locked
    // alone: lock the keyboard and the trackpad, see how to lock the keyboard alone, or
    // nothing.
    enum class KeyboardAloneAnswer { lockBoth, showHow, cancel };

    // What the delegate asks the session for. Tests hand in fakes; the defaults are the
    // real ones.
    struct Services {
        std::function<bool()> isTrusted;
        Clock clock;
        // Shows the permission alert; true when the user chose its first answer, the one
        // that leads to the settings (PermissionModel::settingsActionTitle()).
        std::function<bool()> runPermissionAlert;
        std::function<void()> openSystemSettings;
        // Takes note that the desktop refused a lock that waited for its permission.
        std::function<void()> noteLockRefused;
        // Whether the keyboard can be locked with the pointer left free (not on GNOME,
        // unless its shell runs Tidymote's extension).
        std::function<bool()> locksKeyboardAlone;
        // Shows the alert a keyboard lock gets where only the keyboard and the pointer
        // together can be locked; what the user chose.
        std::function<KeyboardAloneAnswer()> runKeyboardAloneAlert;
        // Opens the help on locking the keyboard alone (turning on the shell's extension).
        std::function<void()> openKeyboardAloneHelp;
        std::function<std::unique_ptr<LockController>()> makeLockController;
        std::function<std::unique_ptr<UpdateController>()> makeUpdateController;
        // The no-tap test mode of the lock controller.
        std::function<bool()> withoutTap;
        // Where the trust checks cannot answer yet (GNOME's shell is still to say whether it
        // runs Tidymote's extension): true, and `then` runs once they can, while `context`
        // lives. Unset: they always can.
        std::function<bool(QObject* context, std::function<void()> then)> whenTrustKnown;
        // Runs `changed` whenever the trust checks' answers may have changed, while
        // `context` lives. Unset: they never change by themselves.
        std::function<void(QObject* context, std::function<void()> changed)> onTrustChange;
        QStringList arguments;
    };
    static Services realServices();

    enum class LaunchAction { showWelcome, nothing, lock };
    static LaunchAction launchAction(bool welcomeShown, bool trusted, bool launchedByURL,
                                     bool noLockArgument);

    // The alert a refused lock shows, not yet shown. Its default button is the answer
    // that leads to the settings; the other one cancels.
    static std::unique_ptr<QMessageBox> makePermissionAlert(SessionKind session = sessionKind());
    // Its informative text: why nothing can be locked now, and what helps.
    static QString permissionAlertText(SessionKind session);
    // The alert a keyboard lock gets where the keyboard cannot be locked alone. Its
    // default button locks the keyboard and the trackpad; another shows how to lock the
    // keyboard alone (on GNOME, with the shell's extension); the last one cancels.
    static std::unique_ptr<QMessageBox> makeKeyboardAloneAlert();
    // The alert's answer for the button the user clicked in it.
    static KeyboardAloneAnswer keyboardAloneAnswer(const QMessageBox& alert);

    // TIDYMOTE_DEBUG is exactly "1"; read once.
    static bool isDebugRun();

    static constexpr double permissionPollInterval = 1.0;
    static constexpr double permissionPollLimit = 120.0;

    explicit AppDelegate(QObject* parent = nullptr);
    explicit AppDelegate(Services services, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Wires the lock to the tray icon and the permission, makes the tray icon, starts the
    // update checks, and then shows the welcome window, locks in the opening mode or does
    // nothing, as launchAction() says. URLs that started the app are handed to handleURL
    // before, so that they are seen by that decision; their commands run once the event
    // loop does.
    void launch();
    // Reopening the running app: locks in the opening mode when trusted, otherwise shows
    // the welcome window.
    void reopen();
    // The app is quitting: ends a running lock, as unlocked.
    void finishLock();

    // A URL handed to the app, from its own command line or from a later `tidymote URL`.
    void handleURL(const QString& url);

    bool mayStart(LockMode mode);
    void askForPermission(LockMode mode);
    // For a keyboard lock where the keyboard cannot be locked alone: offers to lock the
    // keyboard and the trackpad instead.
    void offerKeyboardAndTrackpad();
    void showWelcome();
    void showSettings(std::optional<SettingsTab> tab);
    void updateIcon();

    // The tray icon's click: ends a running lock, or opens the status menu.
    void trayIconClicked();
    // The status menu as it would open now; the caller owns it.
    QMenu* makeStatusMenu();

    LockController& lock();
    PermissionModel& permission() { return *permission_; }
    UpdateController& updates() { return *updates_; }
    // Null until the tray icon is made.
    QSystemTrayIcon* trayIcon() const;
    WelcomeWindowController* welcome() const { return welcome_.get(); }
    bool launchedByURL() const { return launchedByURL_; }

    // One tick of the wait for the permission; the timer calls it every second.
    void permissionTick();
    bool isWaitingForPermission() const;

private:
    void fillStatusMenu(QMenu& menu);
    void lockFromMenu(const QString& rawValue);
    void checkForUpdates();
    void quit();

    Services services_;
    std::unique_ptr<UpdateController> updates_;
    std::unique_ptr<PermissionModel> permission_;
    std::unique_ptr<LockController> lock_;
    TrayIcon* tray_;
    std::unique_ptr<SettingsWindowController> settings_;
    std::unique_ptr<WelcomeWindowController> welcome_;
    QTimer* permissionTimer_ = nullptr;
    bool launchedByURL_ = false;

    // The wait the timer serves: the newest request's mode and when it began.
    LockMode permissionMode_ = LockMode::keyboard;
    double permissionStartedAt_ = 0;
    // The permission alert while it is open, so a second refused request does not stack
    // another alert on top of it.
    QPointer<QMessageBox> permissionAlert_;
    QPointer<QMessageBox> keyboardAloneAlert_;
    bool keyboardAloneAlertOpen_ = false;
    std::optional<LockMode> alertMode_;
};
