#include "LockHost.h"
#include "ShellDialogs.h"
#include "WaylandInput.h"
#include "WaylandWitness.h"

#include <QtTest>

// Whole locks on a Wayland compositor with a layer shell, in the private headless session
// (two outputs, 1280x800 side by side), operated the way a user does: keys and the
// pointer from the compositor's own virtual devices, and a witness window that must get
// nothing while a lock runs. The lock runs in the lock host, with Qt itself on Wayland.
class TestWaylandLock : public QObject {
    Q_OBJECT

    std::unique_ptr<LockHost> host_;

    bool keysCaught(int count) {
        return QTest::qWaitFor([&] { return LockHost::number(host_->state(), QStringLiteral("keys")) >= count; },
                               WaylandInput::deadline);
    }
    static bool isBlack(const QImage& shot, QPoint at) {
        return !shot.isNull() && qGray(shot.pixel(at)) < 8;
    }
    // The host's log lines about the lock, without the card's drawing, for failure messages.
    QString lockLog() const {
        return host_->errors().split(QLatin1Char('\n')).filter(QStringLiteral("lock")).join(QLatin1Char('\n'));
    }
    // Where the compositor takes screenshots (GNOME's takes none without PipeWire).
    static bool seesTheScreen() { return !WaylandInput::isGnome(); }
    // GNOME's compositor has no layer shell: its covers are fullscreen windows, which take
    // the pointer too, so the keyboard cannot be locked alone there, but by GNOME Shell with
    // Tidymote's extension.
    static bool locksKeyboardAlone() { return WaylandInput::locksKeyboardAlone(); }
    // The lock the tests that need any lock at all ask for.
    static QString anyLock() {
        return locksKeyboardAlone() ? QStringLiteral("keyboard") : QStringLiteral("keyboardAndTrackpad");
    }

private slots:
    // GNOME Shell asks at the first lock whether the covers may hold its shortcuts (see
    // tst_waylandpermission); the locks here come after the user allowed it.
    void initTestCase() { QVERIFY(ShellDialogs::allowFirstLock()); }
    void init() {
        host_ = std::make_unique<LockHost>();
        QVERIFY(host_->start({}, {QStringLiteral("QT_QPA_PLATFORM=wayland")}));
    }
    void cleanup() { host_.reset(); }

    void lock_holdsKeysAndPointerByMode_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("blocksPointer");
        QTest::newRow("keyboard") << "keyboard" << false;
        QTest::newRow("keyboard and trackpad") << "keyboardAndTrackpad" << true;
        QTest::newRow("screen") << "screen" << true;
    }
    void lock_holdsKeysAndPointerByMode() {
        QFETCH(QString, mode);
        QFETCH(bool, blocksPointer);
        if (!blocksPointer && !locksKeyboardAlone())
            QSKIP("the keyboard alone cannot be locked here (see tst_waylandrefusal)");
        WaylandWitness witness;
        QVERIFY(witness.start(1));
        QVERIFY(WaylandInput::moveTo(QPoint(640, 100)));

        host_->send(QStringLiteral("lock ") + mode);
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=1")));
        const QString state = host_->placedState();
        const QRect card = LockHost::field(state, QStringLiteral("card"));
        // Whole on the pointer's output where the covers take the pointer; in the keyboard
        // lock on the output the compositor counts as focused, which sway keeps where the
        // focused window (the witness) is.
        const QRect left(0, 0, 1280, 800), right(1280, 0, 1280, 800);
        QVERIFY2(left.contains(card) || (!blocksPointer && right.contains(card)), qPrintable(state));

        // Every key is caught, none leaks, desktop shortcuts included.
        const QString text = QString(QStringLiteral("abcdefghij")).repeated(50);
        QVERIFY(WaylandInput::type(text));
        QVERIFY(WaylandInput::key(QStringLiteral("alt+Tab")));
        QVERIFY(keysCaught(501));
        QCOMPARE(witness.keyPresses(), 0);

        // The pointer: free in the keyboard lock (and the keys stay locked after a click
        // into another window), swallowed in the others.
        // Off the card, which may sit over the witness.
        const QPoint aside = witness.geometry().topLeft() + QPoint(60, 60);
        QVERIFY(WaylandInput::click(aside));
        QVERIFY(WaylandInput::scroll(aside, 2));
        QTest::qWait(300);
        if (blocksPointer) {
            QCOMPARE(witness.buttonPresses(), 0);
            QCOMPARE(witness.events().filter(QStringLiteral("axis")).size(), 0);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(witness.buttonPresses() >= 1, WaylandInput::deadline);
        }
        QVERIFY(WaylandInput::type(QStringLiteral("wipe")));
        QVERIFY(keysCaught(505));
        QCOMPARE(witness.keyPresses(), 0);

        if (mode == QLatin1String("screen") && seesTheScreen()) {
            const QImage shot = WaylandInput::screenshot();
            QVERIFY(isBlack(shot, QPoint(100, 100)));
            QVERIFY(isBlack(shot, QPoint(2400, 700)));
            QVERIFY(isBlack(shot, witness.center()));
            QVERIFY(!isBlack(shot, card.topLeft() + QPoint(20, 140)));

            // The card's countdown moves on with the seconds.
            const QRect clock = LockHost::field(state, QStringLiteral("clock"));
            QVERIFY(card.contains(clock));
            const QImage before = WaylandInput::screenshot().copy(clock);
            QTRY_VERIFY_WITH_TIMEOUT(WaylandInput::screenshot().copy(clock) != before, WaylandInput::deadline);
        }

        // "Add a minute" where the card shows it.
        const int before = LockHost::secondsLeft(host_->state());
        QVERIFY(WaylandInput::click(LockHost::field(state, QStringLiteral("add")).center()));
        QTRY_VERIFY_WITH_TIMEOUT(LockHost::secondsLeft(host_->state()) > before + 30, WaylandInput::deadline);

        // Unlock: a click in the keyboard lock; in the others a hold, which a short one
        // does not complete.
        const QPoint unlock = LockHost::field(state, QStringLiteral("unlock")).center();
        if (blocksPointer) {
            QVERIFY(WaylandInput::pressFor(unlock, 1'000));
            QTest::qWait(300);
            QCOMPARE(LockHost::number(host_->state(), QStringLiteral("locked")), 1);
            QVERIFY(WaylandInput::press(unlock));
            QVERIFY(host_->waitFor(QStringLiteral("changed locked=0"), 5'000));
            QVERIFY(WaylandInput::release(unlock));
            QVERIFY(host_->errors().contains(QStringLiteral("lock finished: held unlock")));
        } else {
            QVERIFY(WaylandInput::click(unlock));
            QVERIFY(host_->waitFor(QStringLiteral("changed locked=0")));
            QVERIFY(host_->errors().contains(QStringLiteral("lock finished: unlocked")));
        }

        // The keys are the witness's again.
        QVERIFY(WaylandInput::click(witness.center()));
        QVERIFY(WaylandInput::type(QStringLiteral("back")));
        QTRY_COMPARE_WITH_TIMEOUT(witness.keyPresses(), 4, WaylandInput::deadline);
    }

    // A flood of keys as fast as the compositor takes them (a palm, a cloth pressed down):
    // the lock reads them as they come, so the compositor never finds its connection to the
    // lock full (it would cut the lock off, and hand the keys to the window below).
    void lock_holdsAFloodOfKeys() {
        WaylandWitness witness;
        QVERIFY(witness.start(1));
        host_->send(QStringLiteral("lock ") + anyLock());
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=1")));
        const QString flood = QString(QStringLiteral("abcdefghij")).repeated(200);
        QVERIFY(WaylandInput::type(flood, 0, 60'000));
        QVERIFY2(keysCaught(2000), qPrintable(host_->state() + QLatin1Char('\n') + host_->errors()));
        QCOMPARE(witness.keyPresses(), 0);
        QCOMPARE(LockHost::number(host_->state(), QStringLiteral("locked")), 1);
    }

    // Qt may run on the session's X server (XWayland) while the lock holds the input through
    // the compositor itself. Where the compositor cannot be reached, a grab on that X server
    // must not pass for a lock: native Wayland windows would still get every key.
    void qtOnXWayland_locksOnlyThroughTheCompositor_data() {
        QTest::addColumn<bool>("compositorReachable");
        QTest::newRow("compositor reachable") << true;
        QTest::newRow("only the X server") << false;
    }
    void qtOnXWayland_locksOnlyThroughTheCompositor() {
        QFETCH(bool, compositorReachable);
        // Rootless: it shows no window of its own that could take the keyboard.
        QProcess xwayland;
        xwayland.start(QStringLiteral("Xwayland"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                    QStringLiteral("-noreset"), QStringLiteral("-rootless")});
        QVERIFY(xwayland.waitForReadyRead(WaylandInput::deadline));
        const QString display = QLatin1Char(':') + QString::fromLatin1(xwayland.readLine().trimmed());
        WaylandWitness witness;
        QVERIFY(witness.start(1));

        // Nothing in the environment says Wayland: the X server itself gives it away.
        host_ = std::make_unique<LockHost>();
        QVERIFY(host_->start({}, {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=") + display,
                                  QStringLiteral("XDG_SESSION_TYPE="),
                                  QStringLiteral("WAYLAND_DISPLAY=")
                                      + (compositorReachable ? qEnvironmentVariable("WAYLAND_DISPLAY")
                                                             : QString())}));
        host_->send(QStringLiteral("lock ") + anyLock());
        // Held at once by covers, a moment later by GNOME Shell's keyboard lock.
        const bool locked = compositorReachable ? host_->waitFor(QStringLiteral("changed locked=1"))
                                                : host_->state().contains(QStringLiteral("locked=1"));
        QVERIFY(WaylandInput::type(QStringLiteral("abcdefghij")));
        if (compositorReachable) {
            QVERIFY2(locked, qPrintable(host_->errors()));
            QVERIFY2(keysCaught(10), qPrintable(host_->state() + QLatin1Char('\n') + host_->errors()));
            QCOMPARE(witness.keyPresses(), 0);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(witness.keyPresses(), 10, WaylandInput::deadline);
            QVERIFY(host_->state().contains(QStringLiteral("locked=0")));
            QVERIFY2(host_->errors().contains(QStringLiteral("event tap could not be created")),
                     qPrintable(host_->errors()));
        }
        host_.reset();
        xwayland.terminate();
        QVERIFY(xwayland.waitForFinished(WaylandInput::deadline));
    }

    // An output that comes during a screen lock is covered black at once. (The output stays
    // for the rest of the session: sway 1.7 can add one but not take it away.)
    void screenLock_coversOutputsThatCome() {
        if (WaylandInput::compositor() != QLatin1String("sway"))
            QSKIP("only sway can add an output to a running headless session");
        const auto sway = [](const QStringList& arguments) {
            QProcess swaymsg;
            swaymsg.start(QStringLiteral("swaymsg"), arguments);
            return swaymsg.waitForFinished(WaylandInput::deadline) && swaymsg.exitCode() == 0;
        };
        WaylandWitness witness;
        QVERIFY(witness.start(1));
        host_->send(QStringLiteral("lock screen"));
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=1")));

        QVERIFY(sway({QStringLiteral("create_output")}));
        QList<QRect> outputs;
        QTRY_COMPARE_WITH_TIMEOUT((outputs = WaylandInput::outputs()).size(), 3, WaylandInput::deadline);
        const QRect added = outputs.last();
        QTRY_VERIFY_WITH_TIMEOUT(isBlack(WaylandInput::screenshot(), added.center()), WaylandInput::deadline);
        const auto blackouts = [this] {
            return host_->state().section(QStringLiteral("blackouts="), 1).section(QLatin1Char(' '), 0, 0);
        };
        QTRY_COMPARE_WITH_TIMEOUT(blackouts().split(QLatin1Char(';')).size(), 3, WaylandInput::deadline);

        QVERIFY(WaylandInput::type(QStringLiteral("abcdefghij")));
        QVERIFY(keysCaught(10));
        QCOMPARE(witness.keyPresses(), 0);
        QCOMPARE(LockHost::number(host_->state(), QStringLiteral("locked")), 1);
    }

    // Nobody types through a lock, yet the session must not go idle under it: the covers
    // hold it off, as an idle watcher with a one-second timeout sees, and once the lock has
    // ended the session goes idle again.
    void screenLock_keepsTheSessionFromGoingIdle() {
        if (WaylandInput::isGnome())
            QSKIP("GNOME's compositor tells no client when the session goes idle");
        QProcess watcher;
        watcher.start(QStringLiteral("swayidle"), {QStringLiteral("-w"), QStringLiteral("timeout"), QStringLiteral("1"),
                                                   QStringLiteral("echo idle"), QStringLiteral("resume"),
                                                   QStringLiteral("echo active")});
        QVERIFY(watcher.waitForStarted(WaylandInput::deadline));
        QByteArray said;
        const auto times = [&](const QByteArray& word) {
            said += watcher.readAllStandardOutput();
            return int(said.count(word + '\n'));
        };
        // The watcher sees this session go idle at all.
        QTRY_COMPARE_WITH_TIMEOUT(times("idle"), 1, WaylandInput::deadline);
        QVERIFY(WaylandInput::moveTo(QPoint(200, 200)));
        QTRY_COMPARE_WITH_TIMEOUT(times("active"), 1, WaylandInput::deadline);

        host_->send(QStringLiteral("lock screen"));
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=1")));
        QElapsedTimer locked;
        locked.start();
        while (locked.elapsed() < 3000) {
            QCOMPARE(times("idle"), 1);
            QTest::qWait(100);
        }
        host_->send(QStringLiteral("finish unlocked"));
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=0")));
        QTRY_COMPARE_WITH_TIMEOUT(times("idle"), 2, 5000);
        watcher.kill();
        watcher.waitForFinished();
    }

    // A window that opens during a lock gets none of the keys. Where the compositor hands
    // it the keyboard for good (GNOME's), the lock ends at once as lost: nothing counts down
    // for a lock that no longer holds.
    void windowOpenedDuringLock_getsNoKeysOrEndsTheLock() {
        host_->send(QStringLiteral("lock ") + anyLock());
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=1")));
        WaylandWitness late;
        if (WaylandInput::isGnome() && !WaylandInput::shellLocksKeyboard()) {
            QVERIFY(late.start(0));
            QVERIFY(host_->waitFor(QStringLiteral("changed locked=0")));
            QVERIFY2(host_->errors().contains(QStringLiteral("lock finished: input lost")),
                     qPrintable(host_->errors()));
            return;
        }
        QVERIFY(late.start(0, WaylandWitness::Wait::ForWindowOnly));
        QTest::qWait(300);
        QVERIFY(WaylandInput::type(QString(QStringLiteral("abcdefghij")).repeated(10)));
        QVERIFY(keysCaught(100));
        QCOMPARE(late.keyPresses(), 0);
    }

    // A client that asks for the keyboard back whenever it loses it, a moment later or at
    // once, gets the keys between the rounds: the lock must then end as lost, with its
    // notice, and never go on counting down as held while keys reach that client.
    void keyboardFought_endsTheLockAsLostOrLeaksNothing_data() {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("asks back at once") << 0;
        QTest::newRow("asks back after 50 ms") << 50;
        QTest::newRow("asks back after 150 ms") << 150;
    }
    void keyboardFought_endsTheLockAsLostOrLeaksNothing() {
        QFETCH(int, delayMs);
        if (WaylandInput::isGnome())
            QSKIP("no layer shell here: no client can ask for the keyboard back");
        WaylandWitness witness;
        QVERIFY(witness.start(1));
        host_->send(QStringLiteral("lock keyboard"));
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=1")));
        WaylandWitness fighter;
        QVERIFY(fighter.fight(delayMs));
        // Keys all through the fight: each round leaves the fighter the keyboard for a
        // moment only.
        const QString text = QString(QStringLiteral("abcdefghij")).repeated(20);
        QVERIFY(WaylandInput::type(text, 5));
        // Every key went to one of the two.
        QTRY_COMPARE_WITH_TIMEOUT(LockHost::number(host_->state(), QStringLiteral("keys")) + fighter.keyPresses(),
                                  int(text.size()), WaylandInput::deadline);
        const QString state = host_->state();
        const bool lost = host_->errors().contains(QStringLiteral("lock finished: input lost"));
        const QString log = QStringLiteral("%1 keys reached the fighter, %2 keyboard rounds\n%3\n%4")
                                .arg(fighter.keyPresses())
                                .arg(fighter.events().count(QStringLiteral("keyboard enter")))
                                .arg(state, lockLog());
        if (fighter.keyPresses() > 0) {
            QVERIFY2(lost && state.contains(QStringLiteral("locked=0")), qPrintable(log));
            host_->send(QStringLiteral("notice"));
            QVERIFY(host_->waitFor(QStringLiteral("notice Keys are no longer blocked|")));
        } else {
            QVERIFY2(lost != state.contains(QStringLiteral("locked=1")), qPrintable(log));
        }
    }

    // Clicks on another window in the keyboard lock take the keyboard from the covers on
    // some compositors, for a moment each: a quick triple click is no fight, and the lock
    // holds on.
    void tripleClickOnAnotherWindow_keepsTheLock() {
        if (!locksKeyboardAlone())
            QSKIP("the pointer is locked with the keyboard here");
        WaylandWitness witness;
        QVERIFY(witness.start(1));
        host_->send(QStringLiteral("lock keyboard"));
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=1")));
        const QPoint at = witness.geometry().topLeft() + QPoint(60, 60);
        QVERIFY(WaylandInput::inject(WaylandInput::moveArguments(at)
                                     << QStringLiteral("click") << QStringLiteral("1") << QStringLiteral("click")
                                     << QStringLiteral("1") << QStringLiteral("click") << QStringLiteral("1")));
        QTRY_COMPARE_WITH_TIMEOUT(witness.buttonPresses(), 3, WaylandInput::deadline);
        QVERIFY(WaylandInput::type(QStringLiteral("abcdefghij")));
        QVERIFY2(keysCaught(10), qPrintable(lockLog()));
        QCOMPARE(witness.keyPresses(), 0);
        QVERIFY2(host_->state().contains(QStringLiteral("locked=1")), qPrintable(host_->errors()));
    }

    // GNOME's own escape from a shortcuts inhibitor takes the keys back: the lock ends at
    // once as lost. Super+H, which would hide the cover, is held like any other key.
    void superEscape_onGnome_endsTheLockAsLost() {
        if (!WaylandInput::isGnome())
            QSKIP("an escape of GNOME's compositor");
        WaylandWitness witness;
        QVERIFY(witness.start(1));
        host_->send(QStringLiteral("lock keyboardAndTrackpad"));
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=1")));
        QVERIFY(WaylandInput::key(QStringLiteral("logo+h")));
        QVERIFY(WaylandInput::type(QStringLiteral("abc")));
        QVERIFY(keysCaught(3));
        QCOMPARE(LockHost::number(host_->state(), QStringLiteral("locked")), 1);

        QVERIFY(WaylandInput::key(QStringLiteral("logo+Escape")));
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=0")));
        QVERIFY2(host_->errors().contains(QStringLiteral("lock finished: input lost")),
                 qPrintable(host_->errors()));
        QCOMPARE(witness.keyPresses(), 0);
    }

    // A lock must never strand its user: when the app hangs during a screen lock, its
    // guardian ends it, and the keys and the screens come back within five seconds; also
    // when the guardian was stopped or frozen first, and when the app's whole scope is
    // frozen while the guardian has a scope of its own.
    void hungDuringScreenLock_everythingComesBackWithinFiveSeconds_data() { HangPlan::addRows(); }
    void hungDuringScreenLock_everythingComesBackWithinFiveSeconds() {
        QFETCH(QString, guardianFirst);
        QFETCH(bool, appScopeFrozen);
        HangPlan plan(guardianFirst, appScopeFrozen);
        if (!plan.unavailable().isEmpty())
            QSKIP(qPrintable(plan.unavailable()));
        QVERIFY(plan.adopt(*host_));
        WaylandWitness witness;
        QVERIFY(witness.start(1));
        host_->send(QStringLiteral("lock screen"));
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=1")));
        QVERIFY(WaylandInput::type(QStringLiteral("a")));
        QVERIFY(keysCaught(1));
        QCOMPARE(witness.keyPresses(), 0);
        QVERIFY(!seesTheScreen() || isBlack(WaylandInput::screenshot(), witness.center()));

        QVERIFY2(plan.hang(*host_), qPrintable(plan.failure()));
        QVERIFY2(host_->repeatUntil(
                     5000, [] { WaylandInput::type(QStringLiteral("b")); },
                     [&] { return witness.keyPresses() > 0; }),
                 "the keyboard did not come back within 5 s");
        QVERIFY2(host_->endedByGuardianWithin(5000),
                 qPrintable(QString::number(host_->endedAfter()) + QStringLiteral(" ms: ") + host_->errors()));
        if (seesTheScreen())
            QTRY_VERIFY_WITH_TIMEOUT(!isBlack(WaylandInput::screenshot(), witness.center()),
                                     qMax(1, 5000 - int(host_->hungFor())));
    }

    // A key still down at the end keeps the covers' keyboard until it is let go: neither
    // it nor its release reaches the window that gets the keyboard next.
    void heldKey_throughTheEnd_reachesNoOneAfterIt() {
        if (WaylandInput::compositor() != QLatin1String("sway"))
            QSKIP("holding a key across calls needs wtype, which only wlroots compositors take");
        WaylandWitness witness;
        QVERIFY(witness.start(1));
        host_->send(QStringLiteral("lock keyboard"));
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=1")));

        // One call holds a for 1.5 s, so that the key stays down across the end.
        QProcess holder;
        holder.start(QStringLiteral("wtype"), {QStringLiteral("-P"), QStringLiteral("a"), QStringLiteral("-s"),
                                               QStringLiteral("1500"), QStringLiteral("-p"), QStringLiteral("a")});
        QVERIFY(keysCaught(1));
        host_->send(QStringLiteral("finish unlocked"));
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=0")));
        QVERIFY(holder.waitForFinished(WaylandInput::deadline));
        QVERIFY(QTest::qWaitFor([&] { return host_->errors().contains(QStringLiteral("input unblocked")); },
                                WaylandInput::deadline));
        const QString log = host_->errors();
        QVERIFY2(log.indexOf(QStringLiteral("lock finished: unlocked")) < log.indexOf(QStringLiteral("input unblocked")),
                 qPrintable(log));

        // The next key reaches the witness, and nothing of a came before it.
        QVERIFY(WaylandInput::key(QStringLiteral("b")));
        QTRY_VERIFY_WITH_TIMEOUT(witness.keyReleases() >= 1, WaylandInput::deadline);
        const QStringList keys = witness.events().filter(QRegularExpression(QStringLiteral("^key ")));
        QVERIFY2(keys.filter(QStringLiteral(" a")).isEmpty(), qPrintable(keys.join(QLatin1Char('\n'))));
        QCOMPARE(witness.keyPresses(), 1);
    }
};

QTEST_MAIN(TestWaylandLock)
#include "tst_waylandlock.moc"
