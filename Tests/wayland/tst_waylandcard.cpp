#include "LockHost.h"
#include "WaylandInput.h"

#include <QRegularExpression>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// The lock's card on a Wayland compositor as the compositor shows it, in the private
// headless session: each second's countdown and each new count of keys read as the card
// drawn afresh would, though only the changed digits are drawn (by their line alone) and
// committed, and the buffers the card is drawn into
// are reused for as long as the lock runs while the card goes on answering clicks and a
// held Unlock. What the card drew and committed comes from the host's debug log.
class TestWaylandCard : public QObject {
    Q_OBJECT

    static double scale() { return qEnvironmentVariable("WAYLAND_SESSION_OUTPUT_SCALE", QStringLiteral("1")).toDouble(); }

    // One drawing of the card, as the log tells it.
    struct Drawing {
        QList<QRect> damage;
        int alive = 0;
        int made = 0;
        // Painted by the lines that changed alone, not by the card around them.
        bool alone = false;
    };
    static QList<Drawing> drawings(const QString& log) {
        QList<Drawing> found;
        static const QRegularExpression line(
            QStringLiteral("LockCard drawn at [\\d.]+: damage ([\\d,;]+), buffers alive (\\d+), "
                           "made (\\d+), (parts painted alone|window painted)"));
        for (auto match = line.globalMatch(log); match.hasNext();) {
            const auto drawn = match.next();
            Drawing drawing{{}, drawn.captured(2).toInt(), drawn.captured(3).toInt(),
                            drawn.captured(4).startsWith(QLatin1String("parts"))};
            for (const QString& rect : drawn.captured(1).split(QLatin1Char(';'))) {
                const QStringList n = rect.split(QLatin1Char(','));
                drawing.damage.append(QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()));
            }
            found.append(drawing);
        }
        return found;
    }

    // The most any channel of any pixel differs between `a` and `b` within `area`.
    static int largestDifference(const QImage& a, const QImage& b, const QRect& area) {
        int largest = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                largest = qMax(largest, qMax(qMax(qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q))),
                                             qAbs(qBlue(p) - qBlue(q))));
            }
        return largest;
    }

    // The card as the screen shows it now, and as the host draws it afresh, when both show
    // the same second; null images when the second turned between them.
    static std::pair<QImage, QImage> shownAndDrawn(LockHost& host, const QRect& cardPixels) {
        QTemporaryDir dir;
        const QString drawn = dir.filePath(QStringLiteral("card.png"));
        const int before = LockHost::secondsLeft(host.state());
        const QImage shot = WaylandInput::screenshot();
        host.send(QStringLiteral("render %1 %2").arg(scale()).arg(drawn));
        if (!host.waitFor(QStringLiteral("rendered")) || LockHost::secondsLeft(host.state()) != before)
            return {};
        return {shot.copy(cardPixels).convertToFormat(QImage::Format_RGB32),
                QImage(drawn).convertToFormat(QImage::Format_RGB32)};
    }

    // The host started on Wayland, with a lock of `mode` held, the pointer resting on the
    // left output.
    static bool startLock(LockHost& host, const QString& mode) {
        if (!host.start({}, {QStringLiteral("QT_QPA_PLATFORM=wayland")}) || !WaylandInput::moveTo(QPoint(640, 400)))
            return false;
        host.send(QStringLiteral("lock ") + mode);
        return host.waitFor(QStringLiteral("changed locked=1"));
    }

private slots:
    // Over several seconds, with keys typed between them: the card on screen is the card
    // drawn whole (the countdown's and the count's digits included), and after the first
    // drawings each commit damages no more than a few digits of the countdown's line or
    // the caught line, which paint them alone.
    void countdownAndCount_drawnDigitByDigit() {
        LockHost host;
        QVERIFY(startLock(host, QStringLiteral("screen")));
        const QString state = host.state();
        const QRect card = LockHost::field(state, QStringLiteral("card"));
        const QRect clock = LockHost::field(state, QStringLiteral("clock"));
        const QRect caughtLine = LockHost::field(state, QStringLiteral("caughtline"));
        QVERIFY2(card.contains(clock) && card.contains(caughtLine), qPrintable(state));
        const QRect cardPixels(card.topLeft() * scale(), QSize(qCeil(card.width() * scale()), qCeil(card.height() * scale())));
        // A line within the card's buffer, a pixel of slack around it.
        const auto inBuffer = [&](const QRect& line) {
            return QRect((line.topLeft() - card.topLeft()) * scale(), line.size() * scale())
                .adjusted(-1, -1, 1, 1);
        };
        const QRect clockInBuffer = inBuffer(clock), caughtInBuffer = inBuffer(caughtLine);
        QTRY_VERIFY_WITH_TIMEOUT(!drawings(host.errors()).isEmpty(), WaylandInput::deadline);
        // Ten keys first: the caught line's words come, and from then on only its digits
        // change (up to 22 keys).
        int typed = 10;
        QVERIFY(WaylandInput::type(QStringLiteral("wipethekey")));
        QTRY_COMPARE_WITH_TIMEOUT(LockHost::number(host.state(), QStringLiteral("keys")), typed,
                                  WaylandInput::deadline);
        // The drawings of the card as it comes up (the lines' first texts among them) are
        // over once a second has turned after them.
        const int first = LockHost::secondsLeft(host.state());
        QTRY_VERIFY_WITH_TIMEOUT(LockHost::secondsLeft(host.state()) != first, 2'000);
        const int settled = int(drawings(host.errors()).size());

        int seconds = 0;
        for (int turn = 0; turn < 4; ++turn) {
            QVERIFY(WaylandInput::type(QStringLiteral("abc")));
            typed += 3;
            QTRY_COMPARE_WITH_TIMEOUT(LockHost::number(host.state(), QStringLiteral("keys")), typed,
                                      WaylandInput::deadline);
            const int left = LockHost::secondsLeft(host.state());
            QTRY_VERIFY_WITH_TIMEOUT(LockHost::secondsLeft(host.state()) != left, 2'000);
            // The compositor shows the new second once it has the commit.
            QImage shown, drawn;
            int largest = -1;
            QDeadlineTimer until(3'000);
            while (!until.hasExpired()) {
                std::tie(shown, drawn) = shownAndDrawn(host, cardPixels);
                if (!shown.isNull() && (largest = largestDifference(shown, drawn, shown.rect())) <= 24)
                    break;
                QTest::qWait(50);
            }
            if (largest > 24) {
                shown.save(QDir::temp().filePath(QStringLiteral("card-shown.png")));
                drawn.save(QDir::temp().filePath(QStringLiteral("card-drawn.png")));
            }
            QVERIFY2(largest >= 0 && largest <= 24,
                     qPrintable(QStringLiteral("the card on screen differs by %1 from the card drawn afresh "
                                               "(both in %2)").arg(largest).arg(QDir::tempPath())));
            ++seconds;
        }
        QCOMPARE(seconds, 4);

        QTRY_COMPARE_WITH_TIMEOUT(host.caught(), QStringLiteral("%1 key presses caught").arg(typed),
                                  WaylandInput::deadline);

        const QList<Drawing> drawn = drawings(host.errors());
        QVERIFY2(drawn.size() >= settled + 8, qPrintable(host.errors()));
        // The first drawing is the whole card; each second's and each count's, a few
        // digits of the countdown's or the caught line.
        const QRect whole = drawn.first().damage.value(0);
        QVERIFY(whole.width() >= cardPixels.width() - 1);
        int alone = 0;
        for (const Drawing& drawing : drawn.mid(settled)) {
            QRect bounds;
            for (const QRect& rect : drawing.damage)
                bounds |= rect;
            const QRect line = clockInBuffer.contains(bounds) ? clockInBuffer : caughtInBuffer;
            QVERIFY2(line.contains(bounds), qPrintable(host.errors()));
            QVERIFY2(bounds.width() <= line.width() / 4, qPrintable(host.errors()));
            alone += drawing.alone ? 1 : 0;
        }
        // A buffer the compositor held while the other line changed is painted whole
        // there; the rest, by the lines alone.
        QVERIFY2(alone >= 2, qPrintable(host.errors()));
    }

    // A hundred seconds of a pointer lock, with bursts of keys and a click on "Add a
    // minute": the card is drawn into no more than three buffers all along, and still
    // counts, adds and ends on a held Unlock.
    void longLock_reusesItsBuffers() {
        LockHost host;
        QVERIFY(startLock(host, QStringLiteral("keyboardAndTrackpad")));
        const QString state = host.state();
        const QPoint add = LockHost::field(state, QStringLiteral("add")).center();
        const QPoint unlock = LockHost::field(state, QStringLiteral("unlock")).center();

        QElapsedTimer running;
        running.start();
        int typed = 0;
        bool added = false;
        while (running.elapsed() < 100'000) {
            QVERIFY(WaylandInput::type(QStringLiteral("wipe the keys")));
            typed += 13;
            if (!added && running.elapsed() > 50'000) {
                const int before = LockHost::secondsLeft(host.state());
                QVERIFY(WaylandInput::click(add));
                QTRY_VERIFY_WITH_TIMEOUT(LockHost::secondsLeft(host.state()) > before + 30, WaylandInput::deadline);
                added = true;
            }
            QTest::qWait(4'000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(LockHost::number(host.state(), QStringLiteral("keys")), typed,
                                  WaylandInput::deadline);
        QTRY_COMPARE_WITH_TIMEOUT(host.caught(), QStringLiteral("%1 key presses caught").arg(typed),
                                  WaylandInput::deadline);

        const QList<Drawing> drawn = drawings(host.errors());
        // A drawing a second at least, and the keys' counts besides.
        QVERIFY2(drawn.size() >= 100, qPrintable(QString::number(drawn.size())));
        for (const Drawing& drawing : drawn) {
            QVERIFY2(drawing.alive <= 3, qPrintable(host.errors()));
            QVERIFY2(drawing.made <= 3, qPrintable(host.errors()));
        }

        QVERIFY(WaylandInput::press(unlock));
        QVERIFY2(host.waitFor(QStringLiteral("changed locked=0"), 5'000), qPrintable(host.errors()));
        QVERIFY(WaylandInput::release(unlock));
        QVERIFY(host.errors().contains(QStringLiteral("lock finished: held unlock")));
    }
};

QTEST_MAIN(TestWaylandCard)
#include "tst_waylandcard.moc"
