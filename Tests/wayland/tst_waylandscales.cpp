#include "CardPixels.h"
#include "LockHost.h"
#include "ShellDialogs.h"
#include "WaylandInput.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

// The lock on scaled Wayland outputs (scripts/wayland-session's WAYLAND_SESSION_OUTPUT_SCALE:
// 1, 1.5 and 2 on sway and KWin, GNOME's 200 %), the pointer resting on the right output:
// the card shows there, the screen lock covers every pixel but the card's, the card is
// drawn at the output's own resolution (its crop matches the card drawn at that scale),
// and its buttons work where the screenshot shows them. GNOME's compositor takes no
// screenshots here: there the buttons are pressed where the card, drawn at the output's
// scale around its centre, must show them.
class TestWaylandScales : public QObject {
    Q_OBJECT

    static double scale() { return qEnvironmentVariable("WAYLAND_SESSION_OUTPUT_SCALE", QStringLiteral("1")).toDouble(); }
    // The screenshot's pixels to one of the layout's units: GNOME lays its outputs out in
    // device pixels already.
    static double layoutScale() { return WaylandInput::isGnome() ? 1 : scale(); }

    static QPoint toLayout(QPoint pixel) { return (QPointF(pixel) / layoutScale()).toPoint(); }

    // The share of pixels where `a` and `b` differ clearly (by more than 20 in a channel),
    // where both have pixels. A card drawn at 1 and enlarged twice differs in about 2.5 %
    // of them from one drawn at 2: its text's edges.
    static double differing(const QImage& a, const QImage& b) {
        const QSize size = a.size().boundedTo(b.size());
        int off = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                off += qMax(qMax(qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q))), qAbs(qBlue(p) - qBlue(q))) > 20;
            }
        }
        return double(off) / (size.width() * size.height());
    }
    // Whether the compositor shows the card's buffer pixel for pixel: at whole scales, and
    // where it tells the fractional one to draw at (KWin). sway 1.7 tells no fractional
    // scale: the card is drawn at 2 there and shrunk by sway, with no exact picture to
    // compare against.
    static bool showsBuffersAsDrawn() {
        return scale() == std::floor(scale()) || WaylandInput::compositor() != QLatin1String("sway");
    }

private slots:
    void initTestCase() { QVERIFY(ShellDialogs::allowFirstLock()); }

    void pointerLock_onTheRightOutput_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("screen") << "screen";
        QTest::newRow("keyboard and trackpad") << "keyboardAndTrackpad";
    }
    void pointerLock_onTheRightOutput() {
        QFETCH(QString, mode);
        const QList<QRect> outputs = WaylandInput::outputs();
        QCOMPARE(outputs.size(), 2);
        // mutter at 200 % keeps relative motion, the only kind the injector has there,
        // within the first output's logical size: the pointer cannot reach the second one.
        const QRect right = WaylandInput::isGnome() && scale() > 1 ? outputs[0] : outputs[1];
        QVERIFY(WaylandInput::moveTo(right.center()));
        LockHost host;
        QVERIFY(host.start({}, {QStringLiteral("QT_QPA_PLATFORM=wayland")}));
        host.send(QStringLiteral("lock ") + mode);
        QVERIFY(host.waitFor(QStringLiteral("changed locked=1")));
        // GNOME's compositor tells a window of the pointer under it once the pointer moves;
        // the others as the covers come.
        if (WaylandInput::isGnome())
            QVERIFY(WaylandInput::moveTo(right.center() + QPoint(8, 8)));
        QString state;
        QRect card;
        QTRY_VERIFY2_WITH_TIMEOUT(right.contains((card = LockHost::field(state = host.state(), QStringLiteral("card"))).center()),
                                  qPrintable(state), WaylandInput::deadline);

        QPoint add, unlock;
        const QImage shot = WaylandInput::screenshot().convertToFormat(QImage::Format_RGB32);
        if (shot.isNull()) {
            // Drawn at the output's scale about its centre.
            const double grown = WaylandInput::isGnome() ? scale() : 1;
            const auto shown = [&](const QRect& button) {
                return (QPointF(card.center()) + (QPointF(button.center()) - QPointF(card.center())) * grown).toPoint();
            };
            add = shown(LockHost::field(state, QStringLiteral("add")));
            unlock = shown(LockHost::field(state, QStringLiteral("unlock")));
        } else {
            const QRect rightPixels(right.topLeft() * layoutScale(), right.size() * layoutScale());
            const std::optional<CardPixels::Buttons> buttons = CardPixels::findButtons(shot, rightPixels);
            QVERIFY2(buttons, "no card's buttons on the right output");
            // The button is 32 of the card's units high, drawn in the output's pixels.
            QVERIFY2(qAbs(buttons->unlock.height() - 32 * scale()) <= 3,
                     qPrintable(QString::number(buttons->unlock.height())));
            add = toLayout(buttons->add);
            unlock = toLayout(buttons->unlock.center());

            if (mode == QLatin1String("screen")) {
                // Everything but the card is black, to the last row and column.
                QRect lit;
                for (int y = 0; y < shot.height(); ++y)
                    for (int x = 0; x < shot.width(); ++x)
                        if (qGray(shot.pixel(x, y)) > 0)
                            lit |= QRect(x, y, 1, 1);
                const QSize cardPixels = (QSizeF(card.size()) * scale()).toSize();
                QVERIFY2(lit.width() <= cardPixels.width() + 2 && lit.height() <= cardPixels.height() + 2,
                         qPrintable(QStringLiteral("lit: %1,%2 %3x%4").arg(lit.x()).arg(lit.y()).arg(lit.width()).arg(lit.height())));
                QVERIFY(rightPixels.contains(lit));

                // As sharp as the output: the card drawn at its scale, not enlarged. (The
                // countdown may have turned between the two pictures: its digits are
                // allowed for.)
                if (showsBuffersAsDrawn()) {
                    QTemporaryDir dir;
                    const QString drawn = dir.filePath(QStringLiteral("card.png"));
                    host.send(QStringLiteral("render %1 %2").arg(scale()).arg(drawn));
                    QVERIFY(host.waitFor(QStringLiteral("rendered")));
                    const QImage reference = QImage(drawn).convertToFormat(QImage::Format_RGB32);
                    const double off = differing(shot.copy(lit), reference);
                    QVERIFY2(off < 0.005, qPrintable(QStringLiteral("%1 % of the card's pixels differ").arg(off * 100)));
                }
            }
        }

        // "Add a minute" where it shows.
        const int before = LockHost::secondsLeft(host.state());
        QVERIFY(WaylandInput::click(add));
        QTRY_VERIFY_WITH_TIMEOUT(LockHost::secondsLeft(host.state()) > before + 30, WaylandInput::deadline);
        // Held on Unlock where it shows: the lock ends.
        QVERIFY(WaylandInput::press(unlock));
        QVERIFY2(host.waitFor(QStringLiteral("changed locked=0"), 5000), qPrintable(host.errors()));
        QVERIFY(WaylandInput::release(unlock));
        QVERIFY(host.errors().contains(QStringLiteral("lock finished: held unlock")));
    }
};

QTEST_MAIN(TestWaylandScales)
#include "tst_waylandscales.moc"
