#pragma once

#include <chrono>
#include <deque>

// Whether a Wayland lock's covers keep the keyboard, judged after each batch of the
// compositor's events. Some compositors let the keyboard leave an exclusive cover now and
// then (on KWin a click on another window takes it) and give it back when asked: such a
// leave is taken back. A keyboard that leaves more than leavesAllowed times within
// fightWindow is being fought for by another client, which gets keys between the rounds:
// no key can be known to stay ours, and the lock is lost.
//
// A value the lock surface keeps for one lock; it reads no clock of its own.
class KeyboardHold {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int leavesAllowed = 3;
    static constexpr auto fightWindow = std::chrono::seconds(1);

    enum class Verdict {
        // A cover has the keyboard.
        held,
        // Still away since a leave already judged: it is being asked back.
        away,
        // It has just left: ask for it back.
        askBack,
        // It has left too often: another client is fighting for it.
        fought,
    };

    // The keyboard came to a cover, however briefly: some compositors move it between our
    // own covers with a leave and an enter within one batch.
    void entered() { enteredSinceJudged_ = true; }

    // After a batch, with whether a cover has the keyboard now. A leave counts once,
    // however many batches it takes to come back.
    Verdict judge(bool held, Clock::time_point now);

private:
    // When the keyboard left every cover, within fightWindow of the last leave.
    std::deque<Clock::time_point> leaves_;
    // Whether a cover had the keyboard at the last judgement, and whether one has had it
    // since.
    bool heldWhenJudged_ = true;
    bool enteredSinceJudged_ = false;
};
