#include "AppDelegate.h"

#include "AlertBox.h"
#include "AppSettings.h"
#include "LockController.h"
#include "LockTexts.h"
#include "Log.h"
#include "MenuPopup.h"
#include "PermissionModel.h"
#include "SettingsWindow.h"
#include "ShortcutMenu.h"
#include "Symbols.h"
#include "TrayIcon.h"
#include "TrustCheck.h"
#include "UpdateController.h"
#include "UrlCommand.h"
#include "WelcomeWindow.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

const QString appName = QStringLiteral("Tidymote");

// The symbol of each lock mode in the status menu.
QString menuSymbol(LockMode mode) {
    switch (mode) {
    case LockMode::keyboard: return QStringLiteral("keyboard");
    case LockMode::keyboardAndTrackpad: return QStringLiteral("rectangle.and.hand.point.up.left");
    case LockMode::screen: return QStringLiteral("sparkles.rectangle.stack");
    }
    return {};
}

QString qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Runs `box` modally, with `alert` pointing at it meanwhile.
void runAlert(QPointer<QMessageBox>& alert, QMessageBox& box) {
    alert = &box;
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
}

// Runs `box` modally; true when the user chose its default button.
bool runAlert(QPointer<QMessageBox>& alert, std::unique_ptr<QMessageBox> box) {
    runAlert(alert, *box);
    return box->clickedButton() == box->defaultButton();
}

// The name the keyboard-alone alert's help button goes by.
const char* const showHowButton = "showHow";

} // namespace

AppDelegate::Services AppDelegate::realServices() {
    Services services;
    services.isTrusted = isInputBlockingTrusted;
    services.clock = bootTimeNow;
    services.openSystemSettings = PermissionModel::openSystemSettings;
    services.noteLockRefused = noteLockRefused;
    services.locksKeyboardAlone = canLockKeyboardAlone;
    services.openKeyboardAloneHelp = PermissionModel::openKeyboardAloneHelp;
    services.makeLockController = [] { return std::make_unique<LockController>(); };
    services.makeUpdateController = [] { return std::make_unique<UpdateController>(); };
    services.withoutTap = [] { return LockController::withoutTap(); };
    services.whenTrustKnown = whenTrustKnown;
    services.onTrustChange = onTrustChange;
    services.arguments = QCoreApplication::arguments();
    return services;
}

std::unique_ptr<QMessageBox> AppDelegate::makeKeyboardAloneAlert() {
    auto box = std::make_unique<AlertBox>();
    box->setWindowTitle(appName);
    box->setIcon(QMessageBox::Information);
    constexpr int textWidth = 64;
    box->setMessage(tr("GNOME can't lock the keyboard alone"),
                    tr("Without its GNOME Shell extension, Tidymote can lock the keyboard only "
                       "together with the trackpad and mouse. Unlock stays on screen for you to "
                       "press and hold."),
                    textWidth);
    QPushButton* both = box->addButton(tr("Lock Keyboard and Trackpad"),
                                       QMessageBox::AcceptRole);
    // Alt+H presses it from the keyboard.
    QPushButton* how = box->addButton(tr("Show &How"), QMessageBox::HelpRole);
    how->setObjectName(QLatin1String(showHowButton));
    box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(both);
    return box;
}

AppDelegate::KeyboardAloneAnswer AppDelegate::keyboardAloneAnswer(const QMessageBox& alert) {
    const QAbstractButton* clicked = alert.clickedButton();
    if (clicked && clicked == alert.defaultButton())
        return KeyboardAloneAnswer::lockBoth;
    if (clicked && clicked->objectName() == QLatin1String(showHowButton))
        return KeyboardAloneAnswer::showHow;
    return KeyboardAloneAnswer::cancel;
}

QString AppDelegate::permissionAlertText(SessionKind session) {
    switch (session) {
    case SessionKind::x11:
        break;
    case SessionKind::gnome:
        return tr("GNOME asks once whether Tidymote may block keys and shortcuts. Allow it in "
                  "the dialog, or turn it on in Settings > Apps > Tidymote, and Tidymote will "
                  "lock as soon as you do.");
    case SessionKind::wayland:
        return tr("This desktop doesn't let apps block keys and clicks. Log in to an X11 "
                  "session, KDE Plasma or sway, and Tidymote will lock there.");
    }
    return tr("Linux only lets an app block keys and clicks in an X11 session. Choose an X11 "
              "(Xorg) session when you log in, and Tidymote will lock there.");
}

std::unique_ptr<QMessageBox> AppDelegate::makePermissionAlert(SessionKind session) {
    auto box = std::make_unique<AlertBox>();
    box->setWindowTitle(appName);
    box->setIcon(QMessageBox::Warning);
    // Two sentences of explanation: at this width, in average characters, they take
    // three lines rather than five.
    constexpr int textWidth = 64;
    box->setMessage(tr("Tidymote needs input access"), permissionAlertText(session), textWidth);
    QPushButton* open = box->addButton(PermissionModel::settingsActionTitle(),
                                       QMessageBox::AcceptRole);
    box->addButton(tr("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(open);
    return box;
}

AppDelegate::LaunchAction AppDelegate::launchAction(bool welcomeShown, bool trusted,
                                                    bool launchedByURL, bool noLockArgument) {
    if (!welcomeShown || !trusted)
        return LaunchAction::showWelcome;
    if (launchedByURL || noLockArgument)
        return LaunchAction::nothing;
    return LaunchAction::lock;
}

bool AppDelegate::isDebugRun() {
    static const bool debug = qgetenv("TIDYMOTE_DEBUG") == "1";
    return debug;
}

AppDelegate::AppDelegate(QObject* parent) : AppDelegate(realServices(), parent) {}

AppDelegate::AppDelegate(Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      updates_(services_.makeUpdateController()),
      permission_(std::make_unique<PermissionModel>(services_.isTrusted)), tray_(new TrayIcon(this)) {
    tray_->onClicked = [this] { trayIconClicked(); };
    tray_->fillMenu = [this](QMenu& menu) { fillStatusMenu(menu); };
    tray_->wantsState = [this] { updateIcon(); };
    // Everything that shows whether a lock can start follows the session as it changes.
    if (services_.onTrustChange) {
        services_.onTrustChange(this, [this] {
            permission_->refresh();
            tray_->refreshMenu();
        });
    }
}

AppDelegate::~AppDelegate() {
    // The tray icon is a child; let it go before the controllers its menu would reach.
    delete tray_;
}

void AppDelegate::launch() {
    // The main menu's shortcuts belong to the windows that have them: the settings and
    // welcome controllers install them when they build their windows.

    LockController& controller = lock();
    QPointer<AppDelegate> self(this);
    controller.canStart = [self](LockMode mode) { return self && self->mayStart(mode); };
    controller.onChange = [self] {
        if (self) {
            self->updateIcon();
            self->tray_->refreshMenu();
        }
    };
    // The desktop's own question about the permission got a no, or no answer in time:
    // the permission is missing now, everywhere the app shows it.
    controller.onRefused = [self](LockMode mode) {
        if (!self)
            return;
        if (self->services_.noteLockRefused)
            self->services_.noteLockRefused();
        self->permission_->refresh();
        if (!self->services_.isTrusted())
            self->askForPermission(mode);
    };

    tray_->show();
    updates_->start();

    const bool welcomeShown = AppSettings::store().boolean(AppSettings::Key::welcomeShown);
    const bool trusted = services_.isTrusted();
    // Restored by the session manager (-session, which Qt takes out of the arguments), the
    // app comes back as it was left, not with a lock.
    const bool noLock = services_.arguments.contains(QStringLiteral("--no-lock"))
                        || (qGuiApp && qGuiApp->isSessionRestored());
    switch (launchAction(welcomeShown, trusted, launchedByURL_, noLock)) {
    case LaunchAction::showWelcome:
        AppSettings::store().setBool(AppSettings::Key::welcomeShown, true);
        showWelcome();
        break;
    case LaunchAction::nothing:
        break;
    case LaunchAction::lock:
        controller.lock(AppSettings::openMode());
        break;
    }
}

void AppDelegate::reopen() {
    if (services_.isTrusted())
        lock().lock(AppSettings::openMode());
    else
        showWelcome();
}

void AppDelegate::finishLock() {
    if (lock_)
        lock_->finish("unlocked");
}

void AppDelegate::handleURL(const QString& url) {
    const std::optional<QStringList> words = UrlCommand::words(url);
    if (!words)
        return;
    launchedByURL_ = true;
    Log::debug([&] {
        return "url command: " + UrlCommand::quotedList(*words).toStdString();
    });

    const UrlCommand::Command command = UrlCommand::command(*words);
    QPointer<AppDelegate> self(this);
    switch (command.kind) {
    case UrlCommand::Command::lock: {
        // The opening mode is read now, when the URL arrives, not when the lock runs.
        const LockMode mode = command.mode.value_or(AppSettings::openMode());
        QTimer::singleShot(0, this, [this, mode] { lock().lock(mode); });
        break;
    }
    case UrlCommand::Command::settings:
        QTimer::singleShot(0, this, [this] { showSettings(SettingsTab::general); });
        break;
    case UrlCommand::Command::none:
        break;
    }
}

bool AppDelegate::mayStart(LockMode mode) {
    // What the session can lock may take a moment to find out: the request waits for it.
    QPointer<AppDelegate> self(this);
    if (services_.whenTrustKnown && services_.whenTrustKnown(this, [self, mode] {
            if (self)
                self->lock().lock(mode);
        }))
        return false;
    if (!services_.isTrusted() && !services_.withoutTap()) {
        askForPermission(mode);
        return false;
    }
    if (mode == LockMode::keyboard && services_.locksKeyboardAlone && !services_.locksKeyboardAlone()
        && !services_.withoutTap()) {
        offerKeyboardAndTrackpad();
        return false;
    }
    if (welcome_)
        welcome_->window()->hide();
    return true;
}

void AppDelegate::offerKeyboardAndTrackpad() {
    // One at a time: a second keyboard request while it is open only brings it forward.
    if (keyboardAloneAlert_) {
        keyboardAloneAlert_->raise();
        keyboardAloneAlert_->activateWindow();
        return;
    }
    if (keyboardAloneAlertOpen_)
        return;
    keyboardAloneAlertOpen_ = true;
    Log::debug([] { return "keyboard alone refused: offering the keyboard and trackpad"; });
    KeyboardAloneAnswer answer = KeyboardAloneAnswer::cancel;
    if (services_.runKeyboardAloneAlert) {
        answer = services_.runKeyboardAloneAlert();
    } else {
        const std::unique_ptr<QMessageBox> box = makeKeyboardAloneAlert();
        runAlert(keyboardAloneAlert_, *box);
        answer = keyboardAloneAnswer(*box);
    }
    keyboardAloneAlertOpen_ = false;
    switch (answer) {
    case KeyboardAloneAnswer::lockBoth:
        QTimer::singleShot(0, this, [this] { lock().lock(LockMode::keyboardAndTrackpad); });
        break;
    case KeyboardAloneAnswer::showHow:
        if (services_.openKeyboardAloneHelp)
            services_.openKeyboardAloneHelp();
        break;
    case KeyboardAloneAnswer::cancel:
        break;
    }
}

void AppDelegate::askForPermission(LockMode mode) {
    // While the alert is open, a newer refused request takes its place instead of stacking
    // a second alert; the answer then applies to the newest mode.
    if (alertMode_) {
        alertMode_ = mode;
        if (permissionAlert_) {
            permissionAlert_->raise();
            permissionAlert_->activateWindow();
        }
        return;
    }

    alertMode_ = mode;
    const bool open = services_.runPermissionAlert ? services_.runPermissionAlert()
                                                   : runAlert(permissionAlert_, makePermissionAlert());
    const LockMode requested = *alertMode_;
    alertMode_.reset();
    if (!open)
        return;

    services_.openSystemSettings();
    if (permissionTimer_ == nullptr) {
        permissionTimer_ = new QTimer(this);
        permissionTimer_->setInterval(static_cast<int>(permissionPollInterval * 1000));
        connect(permissionTimer_, &QTimer::timeout, this, &AppDelegate::permissionTick);
    }
    // A new request replaces the earlier wait and its mode.
    permissionTimer_->stop();
    permissionMode_ = requested;
    permissionStartedAt_ = services_.clock();
    permissionTimer_->start();
}

void AppDelegate::permissionTick() {
    if (!isWaitingForPermission())
        return;
    if (services_.isTrusted()) {
        permissionTimer_->stop();
        permission_->refresh();
        lock().lock(permissionMode_);
        return;
    }
    if (services_.clock() - permissionStartedAt_ > permissionPollLimit)
        permissionTimer_->stop();
}

bool AppDelegate::isWaitingForPermission() const {
    return permissionTimer_ != nullptr && permissionTimer_->isActive();
}

void AppDelegate::showWelcome() {
    if (!welcome_) {
        QPointer<AppDelegate> self(this);
        welcome_ = std::make_unique<WelcomeWindowController>(*permission_, [self](LockMode mode) {
            if (self)
                self->lock().lock(mode);
        });
    }
    permission_->refresh();
    welcome_->show();
}

void AppDelegate::showSettings(std::optional<SettingsTab> tab) {
    if (!settings_)
        settings_ = std::make_unique<SettingsWindowController>(*permission_, *updates_);
    permission_->refresh();
    settings_->show(tab);
}

void AppDelegate::updateIcon() {
    if (tray_->icon() == nullptr)
        return;
    const bool locked = lock().isLocked();
    tray_->showState(locked, locked ? tr("Locked. Use the card on screen to unlock.") : appName);
}

void AppDelegate::trayIconClicked() {
    if (lock().isLocked()) {
        lock().finish("unlocked");
        return;
    }
    QMenu* menu = makeStatusMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!popUpAtPointer(*menu)) {
        // A Wayland desktop without a layer shell: a menu of ours would open as a window in
        // the middle of the screen. Its tray draws the menu it reads over D-Bus itself.
        Log::debug([] { return "status menu: left to the tray's own rendering of it"; });
        delete menu;
    }
}

QSystemTrayIcon* AppDelegate::trayIcon() const { return tray_->icon(); }

QMenu* AppDelegate::makeStatusMenu() {
    auto* menu = new ShortcutMenu;
    fillStatusMenu(*menu);
    return menu;
}

void AppDelegate::fillStatusMenu(QMenu& menu) {
    // Only the copy a StatusNotifier host shows itself is ever built during a lock (a click
    // on the icon ends the lock instead): it offers no other lock then.
    const bool locked = lock_ && lock_->isLocked();
    for (const LockMode mode : LockMode::allCases()) {
        QAction* item = menu.addAction(Symbols::icon(menuSymbol(mode)), LockTexts::title(mode));
        item->setData(qstring(mode.rawValue()));
        item->setEnabled(!locked);
        // Queued: the menu hands its grab back only as it closes, and the lock's grab
        // must come after that.
        connect(item, &QAction::triggered, this, [this, item] {
            const QString rawValue = item->data().toString();
            QTimer::singleShot(0, this, [this, rawValue] { lockFromMenu(rawValue); });
        }, Qt::DirectConnection);
    }
    menu.addSeparator();
    // The optional items make a group of their own; without them, one separator is enough
    // (a host draws every separator it is given).
    const qsizetype beforeOptional = menu.actions().size();
    if (const std::optional<QString> version = updates_->availableVersion()) {
        connect(menu.addAction(tr("Update to %1…").arg(*version)), &QAction::triggered, this,
                &AppDelegate::checkForUpdates);
    }
    if (!services_.isTrusted()) {
        connect(menu.addAction(tr("Allow Input Access…")), &QAction::triggered, this,
                &AppDelegate::showWelcome);
    }
    if (menu.actions().size() > beforeOptional)
        menu.addSeparator();
    QAction* settings = menu.addAction(tr("Settings…"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(settings, &QAction::triggered, this, [this] { showSettings(std::nullopt); });
    connect(menu.addAction(tr("Check for Updates…")), &QAction::triggered, this,
            &AppDelegate::checkForUpdates);
    menu.addSeparator();
    QAction* quitItem = menu.addAction(tr("Quit Tidymote"));
    quitItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quitItem, &QAction::triggered, this, &AppDelegate::quit);
}

LockController& AppDelegate::lock() {
    if (!lock_)
        lock_ = services_.makeLockController();
    return *lock_;
}

void AppDelegate::lockFromMenu(const QString& rawValue) {
    lock().lock(LockMode::fromStored(rawValue.toStdString()));
}

void AppDelegate::checkForUpdates() {
    updates_->checkForUpdates();
}

void AppDelegate::quit() {
    QCoreApplication::quit();
}
