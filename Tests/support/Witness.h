#pragma once

#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QtTest>

// The witness client (Tests/helpers/witness.cpp) run from a test: a focused window elsewhere on the
// screen that counts every key and button event reaching it. Events that reach it have
// leaked past a lock.
//
//     Witness witness;
//     QVERIFY(witness.start(QRect(100, 100, 400, 300)));
//     ... type keys, click at witness.center() ...
//     QCOMPARE(witness.keyPresses(), 0);
//
// Its counts grow while the event loop runs, so wait for them with QTRY_COMPARE and the like.
class Witness {
public:
    Witness() {
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { readLines(); });
    }
    ~Witness() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    Witness(const Witness&) = delete;
    Witness& operator=(const Witness&) = delete;

    // Starts the witness window and waits until it is mapped and focused. `arguments` go
    // to the witness as well: {"--grab", "keyboard"} makes it hold the keyboard (or the
    // pointer) like another client would; start() then also waits for the grab.
    bool start(const QRect& geometry, const QStringList& arguments = {},
               int timeoutMs = 20'000) {
        const bool grabs = arguments.contains(QStringLiteral("--grab"));
        geometry_ = geometry;
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(TIDYMOTE_WITNESS_PATH),
                       QStringList{QStringLiteral("--geometry"),
                                   QStringLiteral("%1x%2+%3+%4")
                            .arg(geometry.width())
                            .arg(geometry.height())
                            .arg(geometry.x())
                            .arg(geometry.y())}
                           + arguments);
        if (!process_.waitForStarted(timeoutMs))
            return false;
        QDeadlineTimer deadline(timeoutMs);
        while ((!ready_ || (grabs && !grabbed_)) && !deadline.hasExpired()
               && process_.state() == QProcess::Running)
            QTest::qWait(10);
        return ready_ && (!grabs || grabbed_);
    }

    QPoint center() const { return geometry_.center(); }
    const QRect& geometry() const { return geometry_; }

    int keyPresses() const { return keyPresses_; }
    int keyReleases() const { return keyReleases_; }
    int buttonPresses() const { return buttonPresses_; }
    int buttonReleases() const { return buttonReleases_; }
    // Every key and button event received so far, in order ("key press 38", ...).
    const QStringList& events() const { return events_; }

    // Forgets what was counted so far.
    void reset() {
        keyPresses_ = keyReleases_ = buttonPresses_ = buttonReleases_ = 0;
        events_.clear();
    }

private:
    void readLines() {
        while (process_.canReadLine()) {
            const QString line = QString::fromUtf8(process_.readLine()).trimmed();
            if (line.startsWith(QLatin1String("ready "))) {
                ready_ = true;
                continue;
            }
            if (line == QLatin1String("grabbed")) {
                grabbed_ = true;
                continue;
            }
            events_.append(line);
            if (line.startsWith(QLatin1String("key press ")))
                ++keyPresses_;
            else if (line.startsWith(QLatin1String("key release ")))
                ++keyReleases_;
            else if (line.startsWith(QLatin1String("button press ")))
                ++buttonPresses_;
            else if (line.startsWith(QLatin1String("button release ")))
                ++buttonReleases_;
        }
    }

    QProcess process_;
    QRect geometry_;
    bool ready_ = false;
    bool grabbed_ = false;
    int keyPresses_ = 0, keyReleases_ = 0, buttonPresses_ = 0, buttonReleases_ = 0;
    QStringList events_;
};
