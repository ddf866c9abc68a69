#include "LockHost.h"
#include "WaylandInput.h"
#include "WaylandWitness.h"

#include <QtTest>

// A Wayland compositor without a layer shell offers no surface that could hold the
// keyboard: every lock request is refused, with nothing held and nothing shown.
class TestWaylandRefusal : public QObject {
    Q_OBJECT

private slots:
    void lock_refusedWithNothingHeld_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("keyboard") << "keyboard";
        QTest::newRow("keyboard and trackpad") << "keyboardAndTrackpad";
        QTest::newRow("screen") << "screen";
    }
    void lock_refusedWithNothingHeld() {
        QFETCH(QString, mode);
        WaylandWitness witness;
        QVERIFY(witness.start(0));
        LockHost host;
        QVERIFY(host.start({}, {QStringLiteral("QT_QPA_PLATFORM=wayland")}));

        host.send(QStringLiteral("lock ") + mode);
        const QString state = host.state();
        QVERIFY2(state.contains(QStringLiteral("locked=0")), qPrintable(state));
        QCOMPARE(LockHost::number(state, QStringLiteral("visible")), 0);
        QVERIFY2(host.errors().contains(QStringLiteral("event tap could not be created")),
                 qPrintable(host.errors()));
        // Nothing took the keyboard from the window that had it, not even for a moment:
        // keys typed after the refusal reach it, all of them and nothing before them.
        QVERIFY(WaylandInput::type(QStringLiteral("abcdefghij")));
        QTRY_COMPARE_WITH_TIMEOUT(witness.keyReleases(), 10, WaylandInput::deadline);
        QCOMPARE(witness.keysPressed().join(QString()), QStringLiteral("abcdefghij"));
        QVERIFY(witness.hasKeyboard());
        QVERIFY2(witness.events().filter(QStringLiteral("keyboard leave")).isEmpty(),
                 qPrintable(witness.events().join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestWaylandRefusal)
#include "tst_waylandrefusal.moc"
