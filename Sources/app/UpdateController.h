#pragma once

#include "Updater.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The app's one link to the updater: starts it after launch, forwards the automatic-check
// setting (which the updater stores itself), lets "updateFeedURL" name another feed, and
// turns the updater's announcements into `availableVersion`, the update the status menu
// offers while the updater presents it.
class UpdateController : public QObject,
                         private UpdaterDelegate,
                         private UpdaterInterfaceDelegate {
    Q_OBJECT
public:
    explicit UpdateController(QObject* parent = nullptr);   // creates the updater unstarted
    // For tests: another configuration and dialogs that need no user.
    UpdateController(UpdaterConfiguration configuration, std::unique_ptr<UpdaterDialogs> dialogs,
                     QObject* parent = nullptr);
    ~UpdateController() override;

    void start();
    bool automaticallyChecks() const;
    void setAutomaticallyChecks(bool on);
    std::optional<QString> availableVersion() const { return availableVersion_; }
    // User-initiated: brings the app forward, then the updater's own dialogs.
    void checkForUpdates();

    StandardUpdaterController& controller() { return *controller_; }

    // What this build is and where it looks for updates.
    static UpdaterConfiguration standardConfiguration();

signals:
    void automaticallyChecksChanged(bool on);
    void availableVersionChanged();

private:
    std::optional<QString> feedAddress(const Updater& updater) override;
    bool supportsGentleScheduledUpdateReminders() const override;
    bool shouldHandleShowingScheduledUpdate(const UpdateItem& item, bool immediateFocus) override;
    void willHandleShowingUpdate(bool handleShowingUpdate, const UpdateItem& item,
                                 const UpdateUserState& state) override;
    void willFinishUpdateSession() override;

    void setAvailableVersion(std::optional<QString> version);

    std::optional<QString> availableVersion_;
    std::unique_ptr<StandardUpdaterController> controller_;
};
