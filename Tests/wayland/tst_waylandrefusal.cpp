#include "LockHost.h"
#include "WaylandInput.h"
#include "WaylandWitness.h"

#include <QtTest>

// Where the compositor has no layer shell (GNOME's), the covers are fullscreen windows,
// which cannot let the pointer through to other apps: a lock of the keyboard alone is
// refused, with nothing held and nothing shown. (The app offers the keyboard and trackpad
// instead.)
class TestWaylandRefusal : public QObject {
    Q_OBJECT

private slots:
    void keyboardLock_refusedWithNothingHeld() {
        WaylandWitness witness;
        QVERIFY(witness.start(0));
        LockHost host;
        QVERIFY(host.start({}, {QStringLiteral("QT_QPA_PLATFORM=wayland")}));

        host.send(QStringLiteral("lock keyboard"));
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
