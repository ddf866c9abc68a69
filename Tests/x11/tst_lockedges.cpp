#include "LockHost.h"
#include "Witness.h"
#include "XInput.h"

#include <QElapsedTimer>
#include <QtTest>

// What happens at a lock's edges with the real X11 grab: keys held down across its start
// or its end, one lock handed over to another, and lock keys hit while locked. Input goes
// in through XTEST; a focused witness window elsewhere must see nothing of it.
class TestLockEdges : public QObject {
    Q_OBJECT

    // Keycodes of Xvfb's default keymap.
    static constexpr int keyA = 38;
    static constexpr int keyB = 56;

    std::unique_ptr<LockHost> host_;
    std::unique_ptr<Witness> witness_;

    static bool xdotool(const QStringList& arguments) { return XInput::xdotool(arguments); }
    // Without --clearmodifiers, which would itself toggle a lit Caps Lock around the key.
    static bool tap(const QString& key) { return xdotool({QStringLiteral("key"), key}); }

    bool lock(const QString& mode) {
        host_->send(QStringLiteral("lock ") + mode);
        return host_->waitFor(QStringLiteral("changed locked=1"));
    }

    // Ends the lock and waits until the keyboard is given back.
    bool finishAndWaitForKeyboard() {
        host_->send(QStringLiteral("finish unlocked"));
        return host_->waitFor(QStringLiteral("changed locked=0")) && keyboardGivenBack();
    }

    bool keyboardGivenBack(int timeout = LockHost::deadline) {
        return QTest::qWaitFor([this] { return host_->errors().contains(QStringLiteral("input unblocked")); },
                               timeout);
    }

    // Types b and waits until the witness has it: everything typed before has arrived by
    // then, since X delivers one client's events in order.
    bool typeMarker() {
        return tap(QStringLiteral("b"))
               && QTest::qWaitFor([this] {
                      return witness_->events().filter(QStringLiteral("key release %1").arg(keyB)).size() == 1;
                  }, LockHost::deadline);
    }

private slots:
    void init() {
        witness_ = std::make_unique<Witness>();
        QVERIFY(witness_->start(QRect(1400, 100, 400, 300), {QStringLiteral("--key-state")}));
        host_ = std::make_unique<LockHost>();
        QVERIFY(host_->start());
    }
    void cleanup() {
        xdotool({QStringLiteral("keyup"), QStringLiteral("a")});
        xdotool({QStringLiteral("keyup"), QStringLiteral("b")});
        host_.reset();
        witness_.reset();
        QProcess::execute(QStringLiteral("xset"), {QStringLiteral("r"), QString::number(keyA)});
    }

    void heldKeys_pressedBeforeTheLock_releaseReachesNoOne() {
        // The press reaches the witness before the lock; repeats of it would blur which
        // release came when.
        QCOMPARE(QProcess::execute(QStringLiteral("xset"), {QStringLiteral("-r"), QString::number(keyA)}), 0);
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("a")}));
        QTRY_COMPARE_WITH_TIMEOUT(witness_->keyPresses(), 1, LockHost::deadline);
        QVERIFY(lock(QStringLiteral("keyboard")));
        witness_->reset();

        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("a")}));
        QVERIFY(finishAndWaitForKeyboard());
        QVERIFY(typeMarker());
        QCOMPARE(witness_->events().filter(QStringLiteral("key")),
                 (QStringList{QStringLiteral("key press %1 state 0").arg(keyB),
                              QStringLiteral("key release %1 state 0").arg(keyB)}));
    }

    void heldKeys_heldASecondPastTheEnd_noPressNorRepeatLeaks() {
        QVERIFY(lock(QStringLiteral("keyboard")));
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("a")}));
        host_->send(QStringLiteral("finish unlocked"));
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=0")));
        const int caught = LockHost::number(host_->state(), QStringLiteral("keys"));

        // The user is still holding the key: a second of auto-repeat goes on meanwhile.
        QTest::qWait(1000);
        QVERIFY2(!host_->errors().contains(QStringLiteral("input unblocked")), qPrintable(host_->errors()));
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("a")}));
        QVERIFY(keyboardGivenBack());
        const QString log = host_->errors();
        QVERIFY2(log.indexOf(QStringLiteral("lock finished: unlocked")) < log.indexOf(QStringLiteral("input unblocked")),
                 qPrintable(log));

        QVERIFY(typeMarker());
        QCOMPARE(witness_->events().filter(QStringLiteral(" %1 ").arg(keyA)), QStringList());
        QCOMPARE(witness_->keyPresses(), 1);
        // Nothing counts the keys swallowed after the end.
        QCOMPARE(LockHost::number(host_->state(), QStringLiteral("keys")), caught);
    }

    void heldKeys_heldFiveSecondsPastTheEnd_keyboardComesBackAfterTwo() {
        QVERIFY(lock(QStringLiteral("keyboard")));
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("a")}));
        QElapsedTimer sinceEnd;
        sinceEnd.start();
        host_->send(QStringLiteral("finish unlocked"));
        QVERIFY(host_->waitFor(QStringLiteral("changed locked=0")));

        QVERIFY(keyboardGivenBack(5000));
        const qint64 givenBackAfter = sinceEnd.elapsed();
        QVERIFY2(givenBackAfter >= 1800 && givenBackAfter < 3500, qPrintable(QString::number(givenBackAfter)));
        // The key is still down: its repeats now reach the focused window.
        QTRY_VERIFY_WITH_TIMEOUT(witness_->keyPresses() > 0, 5000 - int(sinceEnd.elapsed()));
        QVERIFY(sinceEnd.elapsed() < 5000);
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("a")}));
    }

    void modeSwitches_keysTypedThroughAHundredReachNoOne() {
        QVERIFY(lock(QStringLiteral("keyboard")));
        // Typing goes on without pause for as long as the switches run.
        QProcess typist;
        const QStringList keys{QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("1"),
                                 QString(400, QLatin1Char('x'))};
        bool typing = true;
        QObject::connect(&typist, &QProcess::finished, &typist, [&] {
            if (typing)
                typist.start(QStringLiteral("xdotool"), keys);
        }, Qt::QueuedConnection);
        typist.start(QStringLiteral("xdotool"), keys);
        QVERIFY(typist.waitForStarted());

        for (int i = 0; i < 100; ++i) {
            QVERIFY(lock(i % 2 == 0 ? QStringLiteral("screen") : QStringLiteral("keyboard")));
            QVERIFY(host_->state().contains(QStringLiteral("locked=1")));
        }
        // Still typing after the last switch: the last lock is catching keys.
        QTRY_VERIFY_WITH_TIMEOUT(LockHost::number(host_->state(), QStringLiteral("keys")) > 0, LockHost::deadline);
        typing = false;
        QVERIFY(QTest::qWaitFor([&] { return typist.state() == QProcess::NotRunning; }, LockHost::deadline));
        QCOMPARE(host_->errors().count(QStringLiteral("lock finished: switching mode")), 100);
        QVERIFY(finishAndWaitForKeyboard());

        QVERIFY(typeMarker());
        QCOMPARE(witness_->keyPresses(), 1);
    }

    void lockKeys_pressedDuringALock_changeNothingAfterIt_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("modifier");
        QTest::addColumn<bool>("onBefore");
        QTest::newRow("Caps Lock off stays off") << "Caps_Lock" << 2 << false;
        QTest::newRow("Caps Lock on stays on") << "Caps_Lock" << 2 << true;
        QTest::newRow("Num Lock off stays off") << "Num_Lock" << 16 << false;
    }
    void lockKeys_pressedDuringALock_changeNothingAfterIt() {
        QFETCH(QString, key);
        QFETCH(int, modifier);
        QFETCH(bool, onBefore);
        if (onBefore)
            QVERIFY(tap(key));
        QVERIFY(tap(QStringLiteral("b")));
        QTRY_COMPARE_WITH_TIMEOUT(witness_->events().filter(QStringLiteral("key press %1").arg(keyB)).size(), 1,
                                  LockHost::deadline);
        const auto hasModifier = [&](const QString& line) {
            return (line.section(QLatin1Char(' '), -1).toInt() & modifier) != 0;
        };
        QCOMPARE(hasModifier(witness_->events().filter(QStringLiteral("key press %1").arg(keyB)).first()), onBefore);

        QVERIFY(lock(QStringLiteral("keyboard")));
        QVERIFY(tap(key));
        QVERIFY(tap(key));
        QVERIFY(tap(key));
        witness_->reset();
        QVERIFY(finishAndWaitForKeyboard());

        QVERIFY(typeMarker());
        const QStringList presses = witness_->events().filter(QStringLiteral("key press"));
        if (onBefore)
            tap(key);
        QCOMPARE(presses.size(), 1);
        QCOMPARE(hasModifier(presses.first()), onBefore);
    }
};

QTEST_MAIN(TestLockEdges)
#include "tst_lockedges.moc"
