// The private Wayland session the wayland tests run in (scripts/wayland-session), on each
// compositor: injected keys, clicks and wheel turns reach a client whole and in order, at
// the place the test aimed at, and a screenshot shows what the outputs show (where the
// compositor lets a test take one).

#include "WaylandInput.h"
#include "WaylandWitness.h"

#include <QtTest>

class WaylandSessionTest : public QObject {
    Q_OBJECT

private slots:
    void typedKeys_allReachTheFocusedClientInOrder() {
        WaylandWitness witness;
        QVERIFY(witness.start());

        QString text;
        for (int i = 0; i < 20; ++i)
            text += QStringLiteral("abcdefghij");
        QVERIFY(WaylandInput::type(text));
        QVERIFY(WaylandInput::key(QStringLiteral("Return")));
        QVERIFY(WaylandInput::key(QStringLiteral("30"))); // the evdev code of A

        QStringList expected;
        for (const QChar c : text)
            expected << QString(c);
        expected << QStringLiteral("Return") << QStringLiteral("a");
        QTRY_COMPARE_WITH_TIMEOUT(witness.keyReleases(), 202, 10000);
        QCOMPARE(witness.keyPresses(), 202);
        QCOMPARE(witness.keysPressed(), expected);
    }

    // Shift comes with what needs it, in typed text and in chords, and goes again. On
    // KWin and mutter shift arrives as a key of its own; on sway, where wtype sends it as
    // modifier state over a keymap of one level per key, a chord's key keeps its plain
    // keysym.
    void shiftedKeys_arriveShiftedAndShiftIsLetGo() {
        WaylandWitness witness;
        QVERIFY(witness.start());

        QVERIFY(WaylandInput::type(QStringLiteral("AbC a+!")));
        QVERIFY(WaylandInput::key(QStringLiteral("shift+d")));
        QVERIFY(WaylandInput::type(QStringLiteral("e")));

        const QStringList expected{QStringLiteral("A"),     QStringLiteral("b"),
                                   QStringLiteral("C"),     QStringLiteral("space"),
                                   QStringLiteral("a"),     QStringLiteral("plus"),
                                   QStringLiteral("exclam"),
                                   WaylandInput::compositor() == QLatin1String("sway")
                                       ? QStringLiteral("d")
                                       : QStringLiteral("D"),
                                   QStringLiteral("e")};
        const auto typed = [&] {
            QStringList keys = witness.keysPressed();
            keys.removeAll(QStringLiteral("Shift_L"));
            return keys;
        };
        QTRY_COMPARE_WITH_TIMEOUT(typed().size(), expected.size(), 10000);
        QCOMPARE(typed(), expected);
    }

    // What a lock must prevent has to happen without one: a window opened later, on either
    // output, takes the keys.
    void newWindow_takesTheKeys() {
        WaylandWitness first, second;
        QVERIFY(first.start(0));
        QVERIFY(second.start(1));
        first.reset();

        QVERIFY(WaylandInput::type(QStringLiteral("abcdefghij")));
        QTRY_COMPARE_WITH_TIMEOUT(second.keyReleases(), 10, 10000);
        QCOMPARE(second.keyPresses(), 10);
        QCOMPARE(first.keyPresses(), 0);
        QVERIFY(!first.hasKeyboard());
    }

    // The middles, and the corners either side of where the outputs meet, where an
    // injector that places the pointer by relative moves from a corner (mutter's) goes
    // wrong first.
    void clickAndWheel_reachTheClientWhereAimed_data() {
        QTest::addColumn<int>("output");
        QTest::addColumn<int>("button");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("left output, middle, left button") << 0 << 1 << QPoint(639, 399);
        QTest::newRow("right output, middle, right button") << 1 << 3 << QPoint(1919, 399);
        QTest::newRow("left output, corner at the seam") << 0 << 1 << QPoint(1279, 799);
        QTest::newRow("right output, corner at the seam") << 1 << 1 << QPoint(1280, 0);
        QTest::newRow("right output, far corner") << 1 << 2 << QPoint(2559, 799);
    }
    void clickAndWheel_reachTheClientWhereAimed() {
        QFETCH(int, output);
        QFETCH(int, button);
        QFETCH(QPoint, at);
        WaylandWitness witness;
        QVERIFY(witness.start(output));
        QCOMPARE(witness.geometry(), QRect(1280 * output, 0, 1280, 800));

        QVERIFY(WaylandInput::click(at, button));
        QVERIFY(WaylandInput::scroll(at, 3));

        const QString where = QStringLiteral("%1 %2 %3").arg(button).arg(at.x()).arg(at.y());
        QTRY_COMPARE_WITH_TIMEOUT(witness.wheelEvents(), 3, 10000);
        QCOMPARE(witness.events().filter(QStringLiteral("button")),
                 QStringList({QStringLiteral("button press ") + where,
                              QStringLiteral("button release ") + where}));
        for (const QString& wheel : witness.events().filter(QStringLiteral("axis")))
            QVERIFY2(wheel.startsWith(QLatin1String("axis vertical "))
                         && wheel.section(QLatin1Char(' '), 2).toDouble() > 0,
                     qPrintable(wheel));
    }

    // A press stays until the release, also when they come in separate calls, as a test
    // holding a button down for a while sends them.
    void pressAndRelease_inSeparateCalls_holdTheButtonBetween() {
        WaylandWitness witness;
        QVERIFY(witness.start(0));
        const QPoint at(200, 300);
        const QString press = QStringLiteral("button press 1 200 300");
        QVERIFY(WaylandInput::press(at));
        // Anything let go when the first call ended arrives before this wheel turn.
        QVERIFY(WaylandInput::scroll(at, 1));
        QTRY_COMPARE_WITH_TIMEOUT(witness.wheelEvents(), 1, 10000);
        QCOMPARE(witness.events().filter(QStringLiteral("button")), QStringList{press});

        QVERIFY(WaylandInput::release(at));
        QTRY_COMPARE_WITH_TIMEOUT(witness.buttonReleases(), 1, 10000);
        QCOMPARE(witness.events().filter(QStringLiteral("button")),
                 QStringList({press, QStringLiteral("button release 1 200 300")}));
    }

    void screenshot_showsEveryOutput() {
        if (WaylandInput::isGnome())
            QSKIP("mutter has no wlr-screencopy, its own screen cast needs a PipeWire daemon, "
                  "and GNOME Shell's screenshot interface answers only its own tools");
        WaylandWitness witness;
        QVERIFY(witness.start(0));

        // The witness paints the left output white; the right one shows the desktop:
        // sway's grey, or KWin's black.
        // The pointer is drawn into the picture: put it in a corner, out of the way.
        QVERIFY(WaylandInput::moveTo(QPoint(2559, 799)));
        const QImage shot = WaylandInput::screenshot();
        QCOMPARE(shot.size(), QSize(2560, 800));
        QCOMPARE(shot.pixel(640, 400), qRgb(255, 255, 255));
        QCOMPARE(shot.pixel(1920, 400), WaylandInput::compositor() == QLatin1String("kwin")
                                            ? qRgb(0, 0, 0)
                                            : qRgb(63, 63, 63));
    }
};

QTEST_GUILESS_MAIN(WaylandSessionTest)
#include "tst_waylandsession.moc"
