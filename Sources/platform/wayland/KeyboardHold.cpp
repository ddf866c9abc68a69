/*
 * Two flags tell a new leave from one already judged; new leaves are counted in a sliding window,
 * where the fourth within a second means fought.
 */
#include "KeyboardHold.h"

KeyboardHold::Verdict KeyboardHold::judge(bool held, Clock::time_point now) {
    const bool left = !held && (heldWhenJudged_ || enteredSinceJudged_);
    heldWhenJudged_ = held;
    enteredSinceJudged_ = false;
    if (held)
        return Verdict::held;
    if (!left)
        return Verdict::away;
    leaves_.push_back(now);
    while (now - leaves_.front() > fightWindow)
        leaves_.pop_front();
    return int(leaves_.size()) > leavesAllowed ? Verdict::fought : Verdict::askBack;
}
