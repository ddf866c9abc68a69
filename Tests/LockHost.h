#pragma once

#include "ControlGroups.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStringList>
#include <QtTest>

#include <csignal>

// The lock host (Tests/lockhost.cpp) run from a test: a real lock in a process of its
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
    // `environment` adds variables ("NAME=value").
    bool start(const QStringList& arguments = {}, const QStringList& environment = {}) {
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

    // Puts the host's guardian out of action as `how` says: "killed" (SIGKILL), "stopped"
    // (SIGSTOP) or "frozen" (alone in control group `group`, made here), and waits until
    // the host runs another one in its place. False when it does not within five seconds,
    // or the guardian could not be put out so (`group` then says why, where it is invalid).
    bool replacesItsGuardian(const QString& how, std::unique_ptr<ControlGroup>& group) {
        const int old = guardian();
        if (old <= 0)
            return false;
        if (how == QLatin1String("frozen")) {
            group = std::make_unique<ControlGroup>(QStringLiteral("guardian"));
            if (!group->isValid() || !group->add(old) || !group->freeze())
                return false;
        } else if (::kill(old, how == QLatin1String("killed") ? SIGKILL : SIGSTOP) != 0) {
            return false;
        }
        return QTest::qWaitFor(
            [&] {
                const int now = guardian();
                return now > 0 && now != old;
            },
            5000);
    }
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
