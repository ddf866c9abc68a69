/*
 * Runs update checks, asked for by the user or due by the clock, as one session at a time. check()
 * starts the read, checkFinished() records the time and judges the body, present() or fail()
 * settles what is shown, and endSession() clears the state and arms the timer again.
 * userInitiated_ decides how much is seen: a scheduled check ends silently on an error, on no news
 * and on a skipped version. pending_ holds the found item from present() until the session ends.
 * Scheduled checks need a successful start() first.
 */
#include "Updater.h"

#include <QGuiApplication>

// The settings are stored under these names. Renaming one abandons the value already saved: a
// skipped version would be offered again, or checks the user turned off would be on.
const QString Updater::automaticChecksKey = QStringLiteral("Updater/automaticallyChecks");
const QString Updater::lastCheckKey = QStringLiteral("Updater/lastCheckTime");
const QString Updater::skippedVersionKey = QStringLiteral("Updater/skippedVersion");
const QString Updater::skippedBuildKey = QStringLiteral("Updater/skippedBuild");

namespace {

// A far-off due date is approached in steps, so that a suspended machine or a changed
// clock cannot postpone a check by more than this.
constexpr std::chrono::milliseconds longestWait{60 * 60 * 1000};

} // namespace

// fetcher_ is built from the member configuration_, because the parameter of nearly the same name
// has been moved from by then. This relies on configuration_ being declared ahead of fetcher_.
Updater::Updater(SettingsStore& store, UpdaterConfiguration configuration,
                 std::unique_ptr<UpdaterDialogs> dialogs, UpdaterDelegate* delegate,
                 UpdaterInterfaceDelegate* interfaceDelegate, QObject* parent)
    : QObject(parent), store_(store), configuration_(std::move(configuration)),
      dialogs_(std::move(dialogs)), delegate_(delegate), interfaceDelegate_(interfaceDelegate),
      fetcher_(configuration_.limits, configuration_.userAgent) {
    // present() calls this function without testing it, so an unset one is replaced here.
    if (!configuration_.hasImmediateFocus)
        configuration_.hasImmediateFocus = [] {
            return QGuiApplication::applicationState() == Qt::ApplicationActive;
        };
    schedule_.setSingleShot(true);
    // A timeout does not yet mean that a check is due, since one wait lasts an hour at most. With
    // a check due in 2.5 hours the timer fires after 1, 2 and 2.5 hours, and only the last time
    // calls check(). The timer is single-shot, so each path has to lead to scheduleNextCheck()
    // again.
    connect(&schedule_, &QTimer::timeout, this, [this] {
        if (sessionInProgress())
            return;  // the session's end schedules again
        const std::optional<QDateTime> due = nextScheduledCheckDate();
        if (due && *due <= configuration_.now())
            check(false);
        else
            scheduleNextCheck();
    });
    // The automatic-check setting or the last check's date may be changed in the file
    // while the app runs.
    store_.watch();
    // During a session the change can wait: endSession() schedules from the settings as they are
    // then.
    connect(&store_, &SettingsStore::changedOnDisk, this, [this] {
        if (!sessionInProgress())
            scheduleNextCheck();
    });
}

Updater::~Updater() {
    // Timer and read are stopped first, so that neither starts or reports a check while the
    // dialogs are torn down.
    schedule_.stop();
    fetcher_.cancel();
    // The dialogs go first, so that none of their answers reaches a half-destroyed updater.
    dialogs_.reset();
}

// A repeated call after success changes nothing and answers true. After a failure started_ stays
// false and no check is scheduled, so a later call tries afresh.
bool Updater::start(QString* error) {
    if (started_)
        return true;
    // An address from the delegate is tried as it stands and fails at the check, where
    // the user sees why; the configured one must be sound for the updater to start.
    if (!(delegate_ && delegate_->feedAddress(*this))) {
        const QString configured = configuration_.feedAddress;
        // The reason doubles as the verdict: isUsableFeedAddress() fills it only when it refuses,
        // so its bool answer is not needed.
        QString reason;
        if (configured.isEmpty())
            reason = tr("No update feed address is configured.");
        else
            UpdateFeed::isUsableFeedAddress(QUrl(configured, QUrl::StrictMode), &reason);
        if (!reason.isEmpty()) {
            if (error)
                *error = reason;
            return false;
        }
    }
    started_ = true;
    scheduleNextCheck();
    return true;
}

bool Updater::automaticallyChecksForUpdates() const {
    // On unless the user turned it off.
    if (!store_.value(automaticChecksKey).isValid())
        return true;
    return store_.boolean(automaticChecksKey);
}

void Updater::setAutomaticallyChecksForUpdates(bool on) {
    store_.setBool(automaticChecksKey, on);
    // When switched off, there is no due date and the timer stays stopped. When switched on, an
    // overdue check follows as soon as the event loop runs.
    scheduleNextCheck();
}

std::optional<QDateTime> Updater::lastUpdateCheckDate() const {
    const std::optional<QString> stored = store_.string(lastCheckKey);
    if (!stored)
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(*stored, Qt::ISODateWithMs);
    // An unreadable date is treated like a missing one, which makes a check due at once.
    return date.isValid() ? std::optional(date) : std::nullopt;
}

std::optional<QString> Updater::skippedVersion() const {
    return store_.string(skippedVersionKey);
}

std::optional<QDateTime> Updater::nextScheduledCheckDate() const {
    if (!started_ || !automaticallyChecksForUpdates())
        return std::nullopt;
    const QDateTime now = configuration_.now();
    // Without a last check, a full interval before now stands in, and adding the interval below
    // gives now. With an interval of 24 hours and a last check 20 hours ago, the next is due in 4
    // hours.
    QDateTime last = lastUpdateCheckDate().value_or(now.addSecs(-configuration_.checkInterval.count()));
    // A last check "in the future" means the clock was set back; count from now.
    if (last > now)
        last = now;
    return last.addSecs(configuration_.checkInterval.count());
}

QString Updater::feedAddress() const {
    // The delegate is asked at each call, so its address may differ from one check to the next;
    // nullopt falls back on the configured one.
    if (delegate_)
        if (std::optional<QString> address = delegate_->feedAddress(*this))
            return *address;
    return configuration_.feedAddress;
}

void Updater::checkForUpdates() {
    if (!started_) {
        QString reason;
        // A start that failed earlier is tried again here. If it still fails, the reason gets a
        // session of its own, so that the user's request is answered.
        if (!start(&reason)) {
            session_ = Session::presenting;
            userInitiated_ = true;
            dialogs_->showError(reason, [this] { endSession(); });
            return;
        }
    }
    switch (session_) {
    case Session::none:
        check(true);
        return;
    case Session::checking:
        if (!userInitiated_) {
            // A scheduled check is already reading the feed; let the user see it through.
            userInitiated_ = true;
            // The read goes on and only the box is new. With userInitiated_ set, checkFinished()
            // will now show an error or "up to date" instead of dropping it.
            dialogs_->showChecking([this] { fetcher_.cancel(); endSession(); });
        } else {
            dialogs_->bringToFront();
        }
        return;
    case Session::reminding:
        // The update a scheduled check found and the owner has been pointing at.
        userInitiated_ = true;
        // present() assigns to pending_, so it gets a copy and not a reference into the object it
        // overwrites. As the user has now asked, the delegate is no longer offered the choice and
        // the dialog opens.
        present(UpdateItem(*pending_));
        return;
    case Session::presenting:
        dialogs_->bringToFront();
        return;
    }
}

// Ignores the automatic-check setting and the due date, but yields to a session under way and,
// unlike checkForUpdates(), does not try to start the updater.
void Updater::checkForUpdatesInBackground() {
    if (!started_ || sessionInProgress())
        return;
    check(false);
}

void Updater::check(bool userInitiated) {
    // Set before the box and the read, so that their callbacks find the session they belong to.
    session_ = Session::checking;
    userInitiated_ = userInitiated;
    // A cancelled read does not call back, so the Cancel answer has to end the session itself.
    if (userInitiated)
        dialogs_->showChecking([this] { fetcher_.cancel(); endSession(); });
    fetcher_.fetch(QUrl(feedAddress(), QUrl::StrictMode),
                   [this](bool ok, const QByteArray& body, const QString& error) {
                       checkFinished(ok, body, error);
                   });
}

void Updater::checkFinished(bool ok, const QByteArray& body, const QString& error) {
    // Written before the outcome is looked at, so a failed check counts too and the next one waits
    // a full interval. lastUpdateCheckDate() expects this same format.
    store_.setString(lastCheckKey, configuration_.now().toUTC().toString(Qt::ISODateWithMs));
    if (!ok) {
        fail(error);
        return;
    }
    QString parseError;
    const std::optional<UpdateItem> item = UpdateFeed::parse(body, &parseError);
    if (!item) {
        fail(parseError);
        return;
    }
    if (!UpdateFeed::isNewer(*item, configuration_.currentVersion, configuration_.currentBuild)) {
        if (!userInitiated_) {
            endSession();
            return;
        }
        session_ = Session::presenting;
        dialogs_->showUpToDate(configuration_.currentVersion, [this] { endSession(); });
        return;
    }
    // Skipping silences scheduled checks only; a user who asks is shown the version again.
    if (!userInitiated_ && isSkipped(*item)) {
        endSession();
        return;
    }
    present(*item);
}

void Updater::present(const UpdateItem& item) {
    pending_ = item;
    bool handle = true;
    // Only a scheduled find with a delegate that supports gentle reminders can turn `handle`
    // false. In the other cases the dialog shows the item.
    if (!userInitiated_ && interfaceDelegate_
        && interfaceDelegate_->supportsGentleScheduledUpdateReminders())
        handle = interfaceDelegate_->shouldHandleShowingScheduledUpdate(
            item, configuration_.hasImmediateFocus());
    if (interfaceDelegate_)
        interfaceDelegate_->willHandleShowingUpdate(handle, item, {userInitiated_});
    if (!handle) {
        // The session stays open with pending_ filled, so that checkForUpdates() can present the
        // item without reading the feed again.
        session_ = Session::reminding;
        return;
    }
    session_ = Session::presenting;
    dialogs_->showUpdateFound(item, configuration_.currentVersion,
                              [this](UpdaterDialogs::Choice choice) { answer(choice); });
}

void Updater::answer(UpdaterDialogs::Choice choice) {
    // Once the session has ended its item is gone, and a late answer does nothing.
    if (!pending_)
        return;
    switch (choice) {
    case UpdaterDialogs::Choice::download:
        // The feed parser admits only https pages; checked again because this is the one
        // place where feed content leaves the program.
        if (pending_->releasePage.scheme() == QLatin1String("https"))
            dialogs_->openReleasePage(pending_->releasePage);
        break;
    case UpdaterDialogs::Choice::skip:
        // Version and build are stored together because isSkipped() compares both.
        store_.setString(skippedVersionKey, pending_->displayVersion);
        store_.setString(skippedBuildKey, pending_->build);
        break;
    // Nothing is recorded, so the next scheduled check offers the same item again.
    case UpdaterDialogs::Choice::remindLater:
        break;
    }
    endSession();
}

void Updater::fail(const QString& reason) {
    if (!userInitiated_) {
        endSession();
        return;
    }
    session_ = Session::presenting;
    dialogs_->showError(reason, [this] { endSession(); });
}

void Updater::endSession() {
    // Read before the reset below wipes it, so that the delegate hears of an end only when there
    // was a session.
    const bool wasInProgress = sessionInProgress();
    session_ = Session::none;
    userInitiated_ = false;
    pending_.reset();
    fetcher_.cancel();
    // The state is already cleared, so a delegate that asks for a check from within this call
    // begins a new session.
    if (wasInProgress && interfaceDelegate_)
        interfaceDelegate_->willFinishUpdateSession();
    scheduleNextCheck();
}

void Updater::scheduleNextCheck() {
    // Stopped before the due date is known, so that no earlier wait survives when checks are
    // switched off.
    schedule_.stop();
    const std::optional<QDateTime> due = nextScheduledCheckDate();
    if (!due)
        return;
    // An overdue date gives a negative difference, which becomes 0. One three hours off becomes an
    // hour, after which the rest is measured anew.
    const qint64 wait = std::clamp<qint64>(configuration_.now().msecsTo(*due), 0,
                                           longestWait.count());
    schedule_.start(std::chrono::milliseconds(wait));
}

bool Updater::isSkipped(const UpdateItem& item) const {
    const std::optional<QString> version = skippedVersion();
    if (!version)
        return false;
    // After skipping 1.4.2 build 57, that release and older ones stay silent, while 1.4.2 build 58
    // or 1.4.3 is offered. A missing stored build counts as 0.
    return !UpdateFeed::isNewer(item, *version, store_.string(skippedBuildKey).value_or(QString()));
}

StandardUpdaterController::StandardUpdaterController(bool startUpdater, UpdaterDelegate* delegate,
                                                     UpdaterInterfaceDelegate* interfaceDelegate,
                                                     SettingsStore& store,
                                                     UpdaterConfiguration configuration,
                                                     std::unique_ptr<UpdaterDialogs> dialogs)
    : updater_(store, std::move(configuration), std::move(dialogs), delegate, interfaceDelegate) {
    // No reason is collected here; after a failed start, checkForUpdates() tries again and shows
    // it. The parameter hides the method of the same name, hence `this->`.
    if (startUpdater)
        this->startUpdater(nullptr);
}

// For callers that passed false above, or that want the reason of a failed start.
bool StandardUpdaterController::startUpdater(QString* error) { return updater_.start(error); }

void StandardUpdaterController::checkForUpdates() { updater_.checkForUpdates(); }
