#pragma once

#include "ControlGroups.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStringList>
#include <QtTest>

#include <csignal>

// The lock host (Tests/helpers/lockhost.cpp) run from a test: a real lock in a process of its
// own, driven line by line.
//
//     LockHost host;
//     QVERIFY(host.start());
//     host.send("lock screen");
//     QVERIFY(host.waitFor("changed locked=1"));
class LockHost {
public:
    static constexpr int deadline = 10'000;

    LockHost() {
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            while (process_.canReadLine())
                lines_.append(QString::fromUtf8(process_.readLine()).trimmed());
        });
        QObject::connect(&process_, &QProcess::readyReadStandardError,
                         [this] { errors_.append(process_.readAllStandardError()); });
        QObject::connect(&process_, &QProcess::finished, [this] {
            if (hungFor_.isValid())
                endedAfter_ = hungFor_.elapsed();
        });
    }
    ~LockHost() {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(pid_t(process_.processId()), SIGCONT);
            process_.kill();
            process_.waitForFinished(deadline);
        }
    }
    LockHost(const LockHost&) = delete;
    LockHost& operator=(const LockHost&) = delete;

    // Starts the host with the debug log on and waits for it to be ready.
    // `environment` adds variables ("NAME=value"). Where the session's GNOME Shell has
    // Tidymote's extension, the host owns the app's name, as the app does.
    bool start(QStringList arguments = {}, const QStringList& environment = {}) {
        if (!qEnvironmentVariableIsEmpty("WAYLAND_SESSION_SHELL_EXTENSIONS"))
            arguments << QStringLiteral("--app-name");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TIDYMOTE_LOG"), QStringLiteral("debug"));
        for (const QString& variable : environment)
            env.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        process_.setProcessEnvironment(env);
        process_.start(QStringLiteral(TIDYMOTE_LOCKHOST_PATH), arguments);
        return process_.waitForStarted(deadline) && waitFor(QStringLiteral("ready "));
    }

    void send(const QString& line) { process_.write(line.toUtf8() + '\n'); }

    // Waits for an output line beginning with `prefix`, seen since the last wait.
    bool waitFor(const QString& prefix, int timeout = deadline) {
        QDeadlineTimer until(timeout);
        while (!until.hasExpired()) {
            for (int i = consumed_; i < lines_.size(); ++i) {
                if (lines_[i].startsWith(prefix)) {
                    consumed_ = i + 1;
                    return true;
                }
            }
            if (process_.state() != QProcess::Running)
                return false;
            QTest::qWait(10);
        }
        return false;
    }

    // A rectangle field of a state line ("unlock=x,y,w,h"), in global coordinates; null
    // when the line has none.
    static QRect field(const QString& state, const QString& name) {
        const auto match = QRegularExpression(name + QStringLiteral("=(-?\\d+),(-?\\d+),(\\d+),(\\d+)"))
                               .match(state);
        return match.hasMatch() ? QRect(match.captured(1).toInt(), match.captured(2).toInt(),
                                        match.captured(3).toInt(), match.captured(4).toInt())
                                : QRect();
    }
    // A number field of a state line ("keys=3"), or -1.
    static int number(const QString& state, const QString& name) {
        const auto match = QRegularExpression(name + QStringLiteral("=(\\d+)")).match(state);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }
    // Seconds left on the card's countdown in a state line, or -1.
    static int secondsLeft(const QString& state) {
        const auto match =
            QRegularExpression(QStringLiteral("countdown=Unlocks by itself in (\\d+):(\\d\\d)$")).match(state);
        return match.hasMatch() ? match.captured(1).toInt() * 60 + match.captured(2).toInt() : -1;
    }

    // The card's caught line now (see lockhost.cpp).
    QString caught() {
        send(QStringLiteral("caught"));
        return waitFor(QStringLiteral("caught ")) ? lines_[consumed_ - 1].mid(7) : QString();
    }

    // The host's current state line (see lockhost.cpp).
    QString state() {
        send(QStringLiteral("state"));
        return waitFor(QStringLiteral("state ")) ? lines_[consumed_ - 1] : QString();
    }

    // The state line once the card is placed: where the desktop draws the card itself
    // (GNOME Shell's keyboard lock), it says where a moment after the lock starts.
    QString placedState() {
        QString line;
        // A line without the card, once the deadline has passed.
        (void)QTest::qWaitFor([&] { return !field(line = state(), QStringLiteral("card")).isNull(); }, deadline);
        return line;
    }

    // Everything the host wrote to standard error: its debug log and the guardian's line.
    QString errors() const { return QString::fromUtf8(errors_); }

    QProcess& process() { return process_; }
    pid_t pid() { return pid_t(process_.processId()); }

    // The host hangs as a stopped app does (SIGSTOP), keeping what its lock holds until
    // its guardian ends it; the time since counts from here.
    bool hang() {
        hungFor_.start();
        return ::kill(pid(), SIGSTOP) == 0;
    }
    // The same by a freezer of the host's control group, as when the app's whole scope is
    // frozen (the process then shows as sleeping, not stopped).
    bool freezeIn(ControlGroup& group) {
        hungFor_.start();
        return group.freeze();
    }
    qint64 hungFor() const { return hungFor_.elapsed(); }

    // The host's guardian now, or -1.
    int guardian() { return number(state(), QStringLiteral("guardian")); }

    // How long after hang() the host ended; -1 while it runs.
    qint64 endedAfter() const { return endedAfter_; }

    // Does `act` every 100 ms until `done`, for as long as the host has hung less than
    // `limit` ms; whether it came to `done`. Typing a key each round: a key typed while
    // the hung host still holds the keyboard goes nowhere, the first one after it is free
    // reaches whoever has the focus.
    template <typename Act, typename Done>
    bool repeatUntil(int limit, Act act, Done done) {
        while (!done() && hungFor() < limit) {
            act();
            QTest::qWait(100);
        }
        return done();
    }

    // Whether the guardian ended the hung host within `limit` ms: killed, with its line.
    bool endedByGuardianWithin(int limit) {
        if (!QTest::qWaitFor([this] { return endedAfter_ >= 0; }, deadline))
            return false;
        return endedAfter_ < limit && process_.exitStatus() == QProcess::CrashExit
               && errors().contains(QStringLiteral("tidymote: the app stopped responding"));
    }

private:
    QProcess process_;
    QStringList lines_;
    int consumed_ = 0;
    QByteArray errors_;
    QElapsedTimer hungFor_;
    qint64 endedAfter_ = -1;
};

// One way of stranding a lock, as a row of a test's table: the guardian is put out of
// action first ("killed", "stopped", "frozen" in a control group of its own, or left
// alone), and then the app hangs: stopped, or frozen with its whole scope while the
// guardian has a scope of its own, which a stand-in service manager gives it.
//
//     HangPlan plan(guardianFirst, appScopeFrozen);
//     if (!plan.unavailable().isEmpty()) QSKIP(...);
//     ... start the host, then before its lock: QVERIFY(plan.adopt(host)) ...
//     QVERIFY2(plan.hang(host), qPrintable(plan.failure()));
class HangPlan {
public:
    static void addRows() {
        QTest::addColumn<QString>("guardianFirst");
        QTest::addColumn<bool>("appScopeFrozen");
        QTest::newRow("app stopped") << QString() << false;
        QTest::newRow("guardian killed, then app stopped") << QStringLiteral("killed") << false;
        QTest::newRow("guardian stopped, then app stopped") << QStringLiteral("stopped") << false;
        QTest::newRow("guardian frozen, then app stopped") << QStringLiteral("frozen") << false;
        QTest::newRow("app's scope frozen, guardian in a scope of its own") << QString() << true;
    }

    HangPlan(const QString& guardianFirst, bool appScopeFrozen) : guardianFirst_(guardianFirst) {
        if (appScopeFrozen) {
            app_ = std::make_unique<ControlGroup>(QStringLiteral("app"));
            manager_ = std::make_unique<UserManagerStandIn>();
        }
        if (guardianFirst == QLatin1String("frozen"))
            guardianGroup_ = std::make_unique<ControlGroup>(QStringLiteral("guardian"));
    }

    // Why the plan cannot run here (no control groups to freeze), or empty.
    QString unavailable() const {
        for (const ControlGroup* group : {app_.get(), guardianGroup_.get()})
            if (group && !group->isValid())
                return group->why();
        return {};
    }

    // Takes in the host, before its lock starts the guardian.
    bool adopt(LockHost& host) {
        return !app_ || (manager_->registered() && app_->add(host.pid()));
    }

    // Strands the host's running lock; the time it hangs counts from the app's hang.
    bool hang(LockHost& host) {
        if (!guardianFirst_.isEmpty() && !replaceGuardian(host))
            return false;
        if (!app_)
            return host.hang() || fail(host, QStringLiteral("the host could not be stopped"));
        // The guardian was born in the app's group and has left it for a scope of its own.
        const pid_t guardian = pid_t(host.guardian());
        if (!QTest::qWaitFor([&] { return manager_->scopeOf(guardian) != nullptr; }, LockHost::deadline)
            || app_->contains(guardian))
            return fail(host, QStringLiteral("the guardian has no scope of its own"));
        return host.freezeIn(*app_) || fail(host, QStringLiteral("the app's group did not freeze"));
    }

    QString failure() const { return failure_; }

private:
    // Puts the guardian out of action, and waits until the host runs another in its place.
    bool replaceGuardian(LockHost& host) {
        const int old = host.guardian();
        if (old <= 0)
            return fail(host, QStringLiteral("the host runs no guardian"));
        const bool done = guardianGroup_ ? guardianGroup_->add(old) && guardianGroup_->freeze()
                                         : ::kill(old, guardianFirst_ == QLatin1String("killed") ? SIGKILL : SIGSTOP) == 0;
        if (!done)
            return fail(host, QStringLiteral("the guardian could not be ") + guardianFirst_);
        const bool replaced = QTest::qWaitFor(
            [&] {
                const int now = host.guardian();
                return now > 0 && now != old;
            },
            5000);
        return replaced || fail(host, QStringLiteral("a guardian %1 was not replaced within 5 s").arg(guardianFirst_));
    }

    bool fail(LockHost& host, const QString& what) {
        failure_ = what + QStringLiteral(":\n") + host.errors();
        return false;
    }

    QString guardianFirst_;
    // What is left in the groups when they go is killed with them.
    std::unique_ptr<ControlGroup> app_;
    std::unique_ptr<UserManagerStandIn> manager_;
    std::unique_ptr<ControlGroup> guardianGroup_;
    QString failure_;
};
