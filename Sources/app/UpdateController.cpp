/*
 * Connects the app's settings and status menu to an updater it owns. The constructor builds the
 * updater unstarted, with this object as both of its delegates; start() then sets it going and may
 * ask for a background check. From there the updater calls back into the private overrides, which
 * supply the feed address and set or clear the available version. The automatic-check setting is
 * not cached here but read from the updater each time.
 */
#include "UpdateController.h"

#include "AppSettings.h"
#include "Log.h"
#include "StandardUpdaterDialogs.h"


UpdaterConfiguration UpdateController::standardConfiguration() {
    UpdaterConfiguration configuration;
    configuration.feedAddress = QStringLiteral(TIDYMOTE_FEED_URL);
    configuration.currentVersion = QStringLiteral(TIDYMOTE_VERSION);
    configuration.currentBuild = QStringLiteral(TIDYMOTE_BUILD);
    configuration.userAgent = QStringLiteral("Tidymote/") + configuration.currentVersion;
    return configuration;
}

UpdateController::UpdateController(QObject* parent)
    : UpdateController(standardConfiguration(),
                       std::make_unique<StandardUpdaterDialogs>(QStringLiteral("Tidymote")),
                       parent) {}

UpdateController::UpdateController(UpdaterConfiguration configuration,
                                   std::unique_ptr<UpdaterDialogs> dialogs, QObject* parent)
    : QObject(parent) {
    // The delegate bases are private, so the conversion to them compiles only inside this class;
    // make_unique could not convert `this` itself.
    UpdaterDelegate* delegate = this;
    UpdaterInterfaceDelegate* interfaceDelegate = this;
    controller_ = std::make_unique<StandardUpdaterController>(
        false, delegate, interfaceDelegate, AppSettings::store(), std::move(configuration),
        std::move(dialogs));
    // The setting can change in the file while the app runs, as the user edits or syncs it.
    connect(&AppSettings::store(), &SettingsStore::changedOnDisk, this,
            [this] { emit automaticallyChecksChanged(automaticallyChecks()); });
}

// The updater calls back into this object until it is gone; it must go first.
UpdateController::~UpdateController() { controller_.reset(); }

void UpdateController::start() {
    Updater& updater = controller_->updater();
    QString error;
    if (!updater.start(&error)) {
        Log::debug([&] { return "updater did not start: " + error.toStdString(); });
        return;
    }
    if (updater.automaticallyChecksForUpdates())
        updater.checkForUpdatesInBackground();
}

bool UpdateController::automaticallyChecks() const {
    return controller_->updater().automaticallyChecksForUpdates();
}

void UpdateController::setAutomaticallyChecks(bool on) {
    controller_->updater().setAutomaticallyChecksForUpdates(on);
    // Emitted even when `on` is the value already set, so a directly connected slot that calls
    // back here unconditionally would recurse.
    emit automaticallyChecksChanged(on);
}

void UpdateController::checkForUpdates() {
    // The updater's dialogs raise and activate themselves, which is what bringing the
    // app forward amounts to for a tray app without a window of its own.
    controller_->checkForUpdates();
}

std::optional<QString> UpdateController::feedAddress(const Updater&) {
    // Read from the store at every call, so an edited address counts the next time the updater
    // asks; an empty one counts as unset.
    const std::optional<QString> stored = AppSettings::store().string(AppSettings::Key::updateFeedURL);
    if (stored && !stored->isEmpty())
        return stored;
    return std::nullopt;
}

bool UpdateController::supportsGentleScheduledUpdateReminders() const { return true; }

bool UpdateController::shouldHandleShowingScheduledUpdate(const UpdateItem&, bool immediateFocus) {
    return immediateFocus;
}

// The version is recorded whichever side shows the update, so the first argument is ignored.
void UpdateController::willHandleShowingUpdate(bool, const UpdateItem& item,
                                               const UpdateUserState&) {
    setAvailableVersion(item.displayVersion);
}

void UpdateController::willFinishUpdateSession() { setAvailableVersion(std::nullopt); }

void UpdateController::setAvailableVersion(std::optional<QString> version) {
    // Announcing the same version again, or clearing when nothing is set, emits nothing. Otherwise
    // the value is stored before the signal, so slots read the new one.
    if (availableVersion_ == version)
        return;
    availableVersion_ = std::move(version);
    emit availableVersionChanged();
}
