/*
 * Pins down the texts, flags and parsing of LockMode and the time arithmetic of LockSession.
 * Nearly every test is a pair: a _data function fills a table, and the function of the same name
 * runs once for each row. The session is handed the current time as a number, so the tests pick
 * their own moments and need neither a clock nor an event loop. Sessions and modes are made afresh
 * in each run, so no state passes between rows.
 */
#include "LockSession.h"

#include <QtTest>

// Makes the type known to Qt's meta-type system, which test columns and QFETCH store their values
// through.
Q_DECLARE_METATYPE(std::optional<std::string>)

namespace {
// Passes the length along because a string_view need not end in a zero byte.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
} // namespace

class TestLockModel : public QObject {
    Q_OBJECT

private slots:
    void modes_haveTheirTextsAndFlagsInOrder() {
        const auto all = LockMode::allCases();
        // A failed QCOMPARE returns from the function, so the indexing below never goes past the
        // end of a list that is too short.
        QCOMPARE(all.size(), std::size_t(3));
        QCOMPARE(all[0], LockMode::keyboard);
        QCOMPARE(all[1], LockMode::keyboardAndTrackpad);
        QCOMPARE(all[2], LockMode::screen);

        QCOMPARE(q(all[0].rawValue()), "keyboard");
        QCOMPARE(q(all[1].rawValue()), "keyboardAndTrackpad");
        QCOMPARE(q(all[2].rawValue()), "screen");
        QCOMPARE(q(all[0].title()), "Lock keyboard");
        QCOMPARE(q(all[1].title()), "Lock keyboard and trackpad");
        QCOMPARE(q(all[2].title()), "Clean screen");
        QCOMPARE(q(all[0].headline()), "Keyboard locked");
        QCOMPARE(q(all[1].headline()), "Keyboard and trackpad locked");
        QCOMPARE(q(all[2].headline()), "Screen cleaning");
        QCOMPARE(q(all[0].unlockHint()), "Click Unlock when you're done.");
        QCOMPARE(q(all[1].unlockHint()), "Press and hold Unlock to finish early.");
        // Compared with the text above instead of spelled out again: the two modes that block the
        // pointer must give the same hint, as a plain click is not enough in either.
        QCOMPARE(q(all[2].unlockHint()), q(all[1].unlockHint()));

        // The two flags are independent. Blocking the pointer starts with the second mode, while
        // only the third also blacks out the screens.
        QCOMPARE(all[0].blocksPointer(), false);
        QCOMPARE(all[1].blocksPointer(), true);
        QCOMPARE(all[2].blocksPointer(), true);
        QCOMPARE(all[0].blacksOutScreens(), false);
        QCOMPARE(all[1].blacksOutScreens(), false);
        QCOMPARE(all[2].blacksOutScreens(), true);
    }

    void fromRawValue_data() {
        QTest::addColumn<QString>("raw");
        // The mark works as long as no mode has the value -1 itself.
        QTest::addColumn<int>("expected"); // -1: no mode
        QTest::newRow("keyboard") << "keyboard" << int(LockMode::keyboard);
        QTest::newRow("camel-case pointer mode") << "keyboardAndTrackpad"
                                                 << int(LockMode::keyboardAndTrackpad);
        QTest::newRow("screen") << "screen" << int(LockMode::screen);
        // The match is exact: the near misses from here on differ only in case, a trailing blank
        // or a shortened word, and none of them may be accepted.
        QTest::newRow("capitalised is no mode") << "Screen" << -1;
        QTest::newRow("lower-cased is no mode") << "keyboardandtrackpad" << -1;
        QTest::newRow("url word is no mode") << "trackpad" << -1;
        QTest::newRow("empty is no mode") << "" << -1;
        QTest::newRow("trailing blank is no mode") << "screen " << -1;
    }
    void fromRawValue() {
        QFETCH(QString, raw);
        QFETCH(int, expected);
        const auto mode = LockMode::fromRawValue(raw.toStdString());
        QCOMPARE(mode.has_value() ? int(*mode) : -1, expected);
    }

    // Reads the same words as fromRawValue, but never comes back empty-handed: where that gives no
    // mode, this gives keyboard. Nothing stored and an empty string are separate rows because they
    // are different values of the optional.
    void fromStored_data() {
        QTest::addColumn<std::optional<std::string>>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("nothing stored") << std::optional<std::string>() << int(LockMode::keyboard);
        QTest::newRow("empty") << std::optional<std::string>("") << int(LockMode::keyboard);
        QTest::newRow("Screen") << std::optional<std::string>("Screen") << int(LockMode::keyboard);
        QTest::newRow("keyboardandtrackpad")
            << std::optional<std::string>("keyboardandtrackpad") << int(LockMode::keyboard);
        QTest::newRow("keyboardAndTrackpad")
            << std::optional<std::string>("keyboardAndTrackpad")
            << int(LockMode::keyboardAndTrackpad);
        QTest::newRow("screen") << std::optional<std::string>("screen") << int(LockMode::screen);
    }
    void fromStored() {
        QFETCH(std::optional<std::string>, stored);
        QFETCH(int, expected);
        QCOMPARE(int(LockMode::fromStored(stored)), expected);
    }

    // The length is held between 1 and 900 seconds, both ends included. Lengths below the range,
    // even negative ones, become 1, so a new session always ends after it starts.
    void construction_clampsTheLength_data() {
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("expected");
        QTest::newRow("0 gives 1 second") << 0.0 << 1.0;
        QTest::newRow("0.5 gives 1 second") << 0.5 << 1.0;
        QTest::newRow("negative gives 1 second") << -30.0 << 1.0;
        QTest::newRow("120 stays") << 120.0 << 120.0;
        QTest::newRow("900 stays") << 900.0 << 900.0;
        QTest::newRow("1000 gives 900") << 1000.0 << 900.0;
    }
    void construction_clampsTheLength() {
        QFETCH(double, length);
        QFETCH(double, expected);
        // The start is a whole number, so the end and the difference are exact in a double and can
        // be compared without a tolerance: 5000 + 900 - 5000 is exactly 900.
        const LockSession session(LockMode::screen, length, 5000);
        QCOMPARE(session.mode, LockMode::screen);
        QCOMPARE(session.startedAt, 5000.0);
        QCOMPARE(session.endsAt - session.startedAt, expected);
    }

    void timeLeft_data() {
        // Seconds are rounded up, never down, so the countdown reads 0:00 only once the session is
        // finished. With 0.01 s left, rounding down would show 0:00 on a lock that is still
        // running.
        QTest::addColumn<double>("left"); // endsAt - now
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QString>("countdown");
        QTest::newRow("119.2 left rounds up to 2:00") << 119.2 << 120 << false
                                                      << "Unlocks by itself in 2:00";
        QTest::newRow("7 left") << 7.0 << 7 << false << "Unlocks by itself in 0:07";
        QTest::newRow("900 left") << 900.0 << 900 << false << "Unlocks by itself in 15:00";
        QTest::newRow("0.2 before the end") << 0.2 << 1 << false << "Unlocks by itself in 0:01";
        QTest::newRow("0.01 before the end") << 0.01 << 1 << false << "Unlocks by itself in 0:01";
        // The end itself already counts as finished; there is no last moment in which 0 seconds
        // are left and the lock still runs.
        QTest::newRow("exactly at the end") << 0.0 << 0 << true << "Unlocks by itself in 0:00";
        // Negative time is shown as 0 instead of counting on below it.
        QTest::newRow("past the end") << -12.5 << 0 << true << "Unlocks by itself in 0:00";
    }
    void timeLeft() {
        QFETCH(double, left);
        QFETCH(int, seconds);
        QFETCH(bool, finished);
        QFETCH(QString, countdown);
        const LockSession session(LockMode::keyboard, 300, 1000);
        // The session ends at 1300, so a row with 119.2 left asks at 1180.8. The row with 900 left
        // asks at 400, before the start, which works because the time left depends on the end
        // alone.
        const double now = session.endsAt - left;
        QCOMPARE(session.secondsLeft(now), seconds);
        QCOMPARE(session.isFinished(now), finished);
        QCOMPARE(QString::fromStdString(session.countdownText(now)), countdown);
    }

    void addMinute_data() {
        QTest::addColumn<double>("left");
        // What addMinute returns: whether the end moved at all, not whether a full minute was
        // added.
        QTest::addColumn<bool>("moved");
        QTest::addColumn<double>("leftAfter");
        QTest::newRow("2:00 left gets 3:00") << 120.0 << true << 180.0;
        // 870 + 60 would be 930, so the end stops at 900 from now. It moved by 30 s, and that
        // still counts as moved.
        QTest::newRow("14:30 left gets 15:00") << 870.0 << true << 900.0;
        QTest::newRow("15:00 left stays") << 900.0 << false << 900.0;
        // The minute is counted from now, not from the old end, which would give 55.
        QTest::newRow("5 s past the end restarts at 1:00") << -5.0 << true << 60.0;
    }
    void addMinute() {
        QFETCH(double, left);
        QFETCH(bool, moved);
        QFETCH(double, leftAfter);
        const double now = 10'000;
        // Built at the longest length with the start moved back, so that the end falls where the
        // row wants it: with 120 left it starts at 9220 and ends at 10120.
        LockSession session(LockMode::keyboard, 900, now - 900 + left);
        // Checks the set-up first, so a fault in the constructor is not mistaken for one in
        // addMinute.
        QCOMPARE(session.endsAt - now, left);
        QCOMPARE(session.addMinute(now), moved);
        QCOMPARE(session.endsAt - now, leftAfter);
    }

    // The first call goes from 870 to the cap of 900 and reports a change. The second must report
    // none and leave the whole session equal to its copy, not just its end.
    void addMinute_atTheCap_changesNothingTheSecondTime() {
        const double now = 10'000;
        LockSession session(LockMode::keyboard, 870, now);
        QVERIFY(session.addMinute(now));
        const LockSession capped = session;
        QVERIFY(!session.addMinute(now));
        QCOMPARE(session, capped);
    }

    // Minutes are written without padding and seconds with two digits: 61 is 1 minute and 1
    // second, hence "1:01".
    void clock_data() {
        QTest::addColumn<long long>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative counts as 0") << -5LL << "0:00";
        QTest::newRow("0") << 0LL << "0:00";
        QTest::newRow("59") << 59LL << "0:59";
        QTest::newRow("61") << 61LL << "1:01";
        QTest::newRow("600") << 600LL << "10:00";
        QTest::newRow("900") << 900LL << "15:00";
    }
    void clock() {
        QFETCH(long long, seconds);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(LockSession::clock(seconds)), text);
    }

    // Whole minutes are named in minutes and everything else in seconds: 120 divides by 60 and
    // gives "2 minutes", 90 does not and stays "90 seconds". Zero divides too, so it is "0
    // minutes". The singular is for exactly 1 of the chosen unit.
    void lengthTitle_data() {
        QTest::addColumn<long long>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("60 is singular") << 60LL << "1 minute";
        QTest::newRow("1 is singular") << 1LL << "1 second";
        QTest::newRow("120") << 120LL << "2 minutes";
        QTest::newRow("600") << 600LL << "10 minutes";
        QTest::newRow("90 in seconds") << 90LL << "90 seconds";
        QTest::newRow("0 in minutes") << 0LL << "0 minutes";
        // There is no unit above minutes, so an hour stays at 60 of them.
        QTest::newRow("3600 without grouping") << 3600LL << "60 minutes";
    }
    void lengthTitle() {
        QFETCH(long long, seconds);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(LockSession::lengthTitle(seconds)), text);
    }
};

// Runs without an application object, which is enough because nothing here uses events or windows.
QTEST_APPLESS_MAIN(TestLockModel)
#include "tst_lockmodel.moc"
