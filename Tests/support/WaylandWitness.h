#pragma once

#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <optional>

// The Wayland witness client (Tests/helpers/wlwitness.cpp) run from a test in
// scripts/wayland-session: a white window filling one output that counts every key, button,
// wheel and touch event reaching it. Events that reach it have leaked past a lock.
//
//     WaylandWitness witness;
//     QVERIFY(witness.start());          // on the left output, holding the keyboard
//     ... type keys, click at witness.center() ...
//     QCOMPARE(witness.keyPresses(), 0);
//
// Its counts grow while the event loop runs, so wait for them with QTRY_COMPARE and the like.
class WaylandWitness {
public:
    WaylandWitness() {
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { readLines(); });
    }
    ~WaylandWitness() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    WaylandWitness(const WaylandWitness&) = delete;
    WaylandWitness& operator=(const WaylandWitness&) = delete;

    enum class Wait { ForKeyboard, ForWindowOnly };

    // Starts the witness fullscreen on `output` (0 is the leftmost) and waits until it is
    // shown and, unless told otherwise, has the keyboard; a window opened while a lock
    // holds the keyboard never gets it.
    bool start(int output = 0, Wait wait = Wait::ForKeyboard, int timeoutMs = 20'000) {
        QStringList arguments{QStringLiteral("--on"), QString::number(output)};
        if (wait == Wait::ForWindowOnly)
            arguments << QStringLiteral("--no-focus");
        return launch(arguments, timeoutMs);
    }

    // Starts it instead as a client that fights for the keyboard (a small square on the
    // layer shell's overlay, at the top-left of `output`, with exclusive keyboard), asking
    // for the keyboard again `delayMs` after each time it loses it; it waits until the square
    // shows, with the keyboard or not.
    bool fight(int delayMs, int output = 0) {
        return launch({QStringLiteral("--on"), QString::number(output), QStringLiteral("--no-focus"),
                       QStringLiteral("--fight"), QString::number(delayMs)},
                      20'000);
    }

private:
    bool launch(const QStringList& arguments, int timeoutMs) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(TIDYMOTE_WLWITNESS_PATH), arguments);
        if (!process_.waitForStarted(timeoutMs))
            return false;
        QDeadlineTimer deadline(timeoutMs);
        while (geometry_.isNull() && !deadline.hasExpired()
               && process_.state() == QProcess::Running)
            QTest::qWait(10);
        return !geometry_.isNull();
    }

public:

    // Where the window is, in output-layout coordinates (those WaylandInput takes).
    const QRect& geometry() const { return geometry_; }
    QPoint center() const { return geometry_.center(); }

    bool hasKeyboard() const { return hasKeyboard_; }

    // Waits until the witness has the keyboard (or, `has` false, has lost it) and answers
    // when its report of that arrived; nothing after `timeoutMs`. It blocks on the witness's
    // output rather than running an event loop, so the moment is the report's own, to a
    // fraction of a millisecond (benchmarks time locks by it).
    std::optional<std::chrono::steady_clock::time_point> waitForKeyboard(bool has, int timeoutMs) {
        const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
        readLines();
        while (hasKeyboard_ != has) {
            if (deadline.hasExpired() || process_.state() != QProcess::Running
                || !process_.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
                return std::nullopt;
        }
        return keyboardChangedAt_;
    }
    int keyPresses() const { return keyPresses_; }
    int keyReleases() const { return keyReleases_; }
    int buttonPresses() const { return buttonPresses_; }
    int buttonReleases() const { return buttonReleases_; }
    int wheelEvents() const { return wheelEvents_; }
    int touchDowns() const { return touchDowns_; }
    int touchUps() const { return touchUps_; }
    // The keysym names of the keys pressed, in order ("a", "Return", ...): key codes differ
    // between compositors, these do not.
    const QStringList& keysPressed() const { return keysPressed_; }
    // Every event received so far, in order ("key press 30 a", "button press 1 640 400",
    // "axis vertical 15", "touch down 0 640 400", "keyboard leave", ...).
    const QStringList& events() const { return events_; }

    // Forgets what was counted so far.
    void reset() {
        keyPresses_ = keyReleases_ = buttonPresses_ = buttonReleases_ = wheelEvents_ = 0;
        touchDowns_ = touchUps_ = 0;
        keysPressed_.clear();
        events_.clear();
    }

private:
    void readLines() {
        while (process_.canReadLine()) {
            const QString line = QString::fromUtf8(process_.readLine()).trimmed();
            const QStringList words = line.split(QLatin1Char(' '));
            if (words.size() == 5 && words[0] == QLatin1String("ready")) {
                geometry_ = QRect(words[1].toInt(), words[2].toInt(), words[3].toInt(),
                                  words[4].toInt());
                continue;
            }
            events_.append(line);
            if (line == QLatin1String("keyboard enter")) {
                hasKeyboard_ = true;
                keyboardChangedAt_ = std::chrono::steady_clock::now();
            } else if (line == QLatin1String("keyboard leave")) {
                hasKeyboard_ = false;
                keyboardChangedAt_ = std::chrono::steady_clock::now();
            } else if (words.size() == 4 && words[0] == QLatin1String("key")) {
                if (words[1] == QLatin1String("press")) {
                    ++keyPresses_;
                    keysPressed_.append(words[3]);
                } else {
                    ++keyReleases_;
                }
            } else if (words[0] == QLatin1String("button")) {
                ++(words.value(1) == QLatin1String("press") ? buttonPresses_ : buttonReleases_);
            } else if (words[0] == QLatin1String("axis")) {
                ++wheelEvents_;
            } else if (words[0] == QLatin1String("touch") && words.value(1) == QLatin1String("down")) {
                ++touchDowns_;
            } else if (words[0] == QLatin1String("touch") && words.value(1) == QLatin1String("up")) {
                ++touchUps_;
            }
        }
    }

    QProcess process_;
    QRect geometry_;
    bool hasKeyboard_ = false;
    std::chrono::steady_clock::time_point keyboardChangedAt_;
    int keyPresses_ = 0, keyReleases_ = 0, buttonPresses_ = 0, buttonReleases_ = 0;
    int wheelEvents_ = 0;
    int touchDowns_ = 0, touchUps_ = 0;
    QStringList keysPressed_;
    QStringList events_;
};
