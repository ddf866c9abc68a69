#pragma once

#include "FeedFetcher.h"
#include "UpdateFeed.h"
#include "SettingsStore.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class Updater;

// Questions the updater asks its owner.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;
    // An address to read instead of the configured feed, or none.
    virtual std::optional<QString> feedAddress(const Updater& updater) = 0;
};

// What the user was doing when an update was found.
struct UpdateUserState {
    bool userInitiated = false;
};

// Questions and announcements about what the updater's interface shows.
class UpdaterInterfaceDelegate {
public:
    virtual ~UpdaterInterfaceDelegate() = default;
    // Whether the owner can remind the user of an update found by a scheduled check
    // gently (in its own menu, say) instead of a window appearing out of nowhere.
    virtual bool supportsGentleScheduledUpdateReminders() const = 0;
    // Asked, when gentle reminders are supported, before an update found by a scheduled
    // check is shown: whether the updater's own window should show it now.
    virtual bool shouldHandleShowingScheduledUpdate(const UpdateItem& item,
                                                     bool immediateFocus) = 0;
    // An update is about to be presented, by the updater's window or by the owner.
    virtual void willHandleShowingUpdate(bool handleShowingUpdate, const UpdateItem& item,
                                         const UpdateUserState& state) = 0;
    // The flow that presented an update (or a check the user asked for) is ending.
    virtual void willFinishUpdateSession() = 0;
};

// The windows of the updater. Each call hands over what to do when the user answers,
// so a test can stand in for the user without any window blocking it.
class UpdaterDialogs {
public:
    enum class Choice { download, skip, remindLater };

    virtual ~UpdaterDialogs() = default;
    virtual void showChecking(std::function<void()> cancel) = 0;
    virtual void showUpToDate(const QString& version, std::function<void()> acknowledged) = 0;
    virtual void showUpdateFound(const UpdateItem& item, const QString& currentVersion,
                                 std::function<void(Choice)> reply) = 0;
    virtual void showError(const QString& reason, std::function<void()> acknowledged) = 0;
    // Raises whatever the dialogs show; false when nothing is shown.
    virtual bool bringToFront() = 0;
    // Closes whatever is shown, without calling its answer.
    virtual void dismiss() = 0;
    virtual void openReleasePage(const QUrl& page) = 0;
};

struct UpdaterConfiguration {
    QString feedAddress;      // used when the delegate names none
    QString currentVersion;   // of this program
    QString currentBuild;
    QString userAgent;        // the only thing the request says about its sender
    FeedFetcher::Limits limits;
    std::chrono::seconds checkInterval{24 * 60 * 60};
    // The wall clock: the last check is remembered across runs and reboots.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    // Whether the user is looking at this program right now.
    std::function<bool()> hasImmediateFocus;
};

// Checks the feed for a newer release and presents it. Keeps its own settings (automatic
// checks, the last check, a skipped version) in the "Updater" group of the settings
// file. Never downloads or runs anything: "Download…" opens the release page.
class Updater : public QObject {
    Q_OBJECT
public:
    Updater(SettingsStore& store, UpdaterConfiguration configuration,
            std::unique_ptr<UpdaterDialogs> dialogs, UpdaterDelegate* delegate,
            UpdaterInterfaceDelegate* interfaceDelegate, QObject* parent = nullptr);
    ~Updater() override;

    // Checks that there is a usable feed address and begins scheduled checks. Fills
    // `error` with the reason when it cannot start.
    bool start(QString* error);
    bool isStarted() const { return started_; }

    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    std::optional<QDateTime> lastUpdateCheckDate() const;
    std::optional<QString> skippedVersion() const;
    // When the next scheduled check is due; none while automatic checks are off or the
    // updater has not started.
    std::optional<QDateTime> nextScheduledCheckDate() const;

    // The user asked: show progress, the result and any error.
    void checkForUpdates();
    // Nobody asked: stay silent unless an update is found.
    void checkForUpdatesInBackground();
    bool sessionInProgress() const { return session_ != Session::none; }

    // The address the next check reads: the delegate's, else the configured one.
    QString feedAddress() const;
    const UpdaterConfiguration& configuration() const { return configuration_; }

    static const QString automaticChecksKey;
    static const QString lastCheckKey;
    static const QString skippedVersionKey;
    static const QString skippedBuildKey;

private:
    enum class Session { none, checking, presenting, reminding };

    void check(bool userInitiated);
    void checkFinished(bool ok, const QByteArray& body, const QString& error);
    void present(const UpdateItem& item);
    void answer(UpdaterDialogs::Choice choice);
    void fail(const QString& reason);
    void endSession();
    void scheduleNextCheck();
    bool isSkipped(const UpdateItem& item) const;

    SettingsStore& store_;
    UpdaterConfiguration configuration_;
    std::unique_ptr<UpdaterDialogs> dialogs_;
    UpdaterDelegate* delegate_;
    UpdaterInterfaceDelegate* interfaceDelegate_;
    FeedFetcher fetcher_;
    QTimer schedule_;
    bool started_ = false;
    Session session_ = Session::none;
    bool userInitiated_ = false;
    std::optional<UpdateItem> pending_;
};

// The usual way in: owns an updater, created unstarted or started at once.
class StandardUpdaterController {
public:
    StandardUpdaterController(bool startUpdater, UpdaterDelegate* delegate,
                              UpdaterInterfaceDelegate* interfaceDelegate,
                              SettingsStore& store, UpdaterConfiguration configuration,
                              std::unique_ptr<UpdaterDialogs> dialogs);

    Updater& updater() { return updater_; }
    const Updater& updater() const { return updater_; }
    // Starts the updater; fills `error` when it cannot start.
    bool startUpdater(QString* error);
    void checkForUpdates();

private:
    Updater updater_;
};
