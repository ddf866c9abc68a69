/*
 * Shows real lock windows on an X server and judges them by pixels read back from the screen and
 * by window geometry. A single controller with a fake tap is created once and shared by the tests,
 * and cleanup() ends whatever lock a test leaves behind. Painting and monitor changes arrive
 * asynchronously, so most screen checks poll until a deadline.
 */
#include "BlackoutWindow.h"
#include "FakeEventTap.h"
#include "LockCard.h"
#include "LockController.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

// The lock's windows on a real X server with two monitors (LEFT and RIGHT, 1280x800
// each, LEFT primary), seen the way the user sees them: by what the screen shows. The root
// window is painted white first, so every black pixel comes from a blackout window.
class TestLockWindows : public QObject {
    Q_OBJECT

    static constexpr int deadline = 10'000;
    const QColor white{255, 255, 255};
    const QColor black{0, 0, 0};
    const QColor cardFace{28, 28, 30};

    // Declared before the controller, so the taps are destroyed after the controller that uses
    // their factory.
    FakeEventTaps taps_;
    std::unique_ptr<LockController> controller_;

    // True only if the program ended normally with code 0 before the deadline.
    static bool run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(deadline) && process.exitStatus() == QProcess::NormalExit
               && process.exitCode() == 0;
    }

    // The colour the screen shows at a global point.
    static QColor shown(QPoint global) {
        // A point on no screen, or a grab that yields nothing, gives an invalid colour. It equals
        // none of the expected ones, so the check fails.
        QScreen* screen = QGuiApplication::screenAt(global);
        if (!screen)
            return {};
        // The grab takes coordinates relative to its screen: with a screen starting at x = 1280,
        // global (1310, 30) becomes (30, 30).
        const QPoint local = global - screen->geometry().topLeft();
        const QImage pixel = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
        return pixel.isNull() ? QColor() : pixel.pixelColor(0, 0);
    }

    // A spot on the card's face, left of the centred content.
    QPoint onCardFace() const {
        return controller_->card()->geometry().topLeft() + QPoint(20, 140);
    }

    static QList<QPoint> spotsOnEveryMonitor() {
        // Two spots per monitor that the card never hides: one near the corner and one a quarter
        // width right of the centre. On LEFT the second is x = 639 + 320 = 959, past the card's
        // right edge at 830.
        QList<QPoint> spots;
        for (QScreen* screen : QGuiApplication::screens()) {
            const QRect g = screen->geometry();
            spots << g.topLeft() + QPoint(30, 30) << g.center() + QPoint(g.width() / 4, 0);
        }
        return spots;
    }

    static int visibleWindowsNamed(const QString& name) {
        QProcess search;
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--name"), name});
        search.waitForFinished(deadline);
        return int(search.readAllStandardOutput().count('\n'));
    }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::screens().size(), 2);
        // Painted before any lock, and waited for below, so that white later means "nothing covers
        // this spot".
        QVERIFY(run(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("white")}));
        LockController::Services services;
        services.makeTap = taps_.factory();
        services.guarded = false;
        controller_ = std::make_unique<LockController>(std::move(services));
        QTRY_COMPARE_WITH_TIMEOUT(shown(QPoint(30, 30)), white, deadline);
    }

    // Runs after each data row too, and even when a check failed. Finishing an idle controller
    // does nothing.
    void cleanup() { controller_->finish("unlocked"); }

    // Centring gives x = (1280 - 380) / 2 = 450 and y = (800 - 280) / 2 = 260.
    void lock_showsTheCardAndCoversMonitorsByMode_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QRect>("card");   // global coordinates
        // Here y counts upwards from the bottom edge: the low card ends at 460 + 280 = 740, which
        // leaves 60 of 800.
        QTest::addColumn<QRectF>("frame"); // screen coordinates
        QTest::addColumn<bool>("covered");
        // LEFT is the primary screen: 1280x800 at the origin.
        QTest::newRow("screen: low, every monitor black")
            << "screen" << QRect(450, 460, 380, 280) << QRectF(450, 60, 380, 280) << true;
        QTest::newRow("keyboard: centred, nothing covered")
            << "keyboard" << QRect(450, 260, 380, 280) << QRectF(450, 260, 380, 280) << false;
        QTest::newRow("keyboard and trackpad: centred, nothing covered")
            << "keyboardAndTrackpad" << QRect(450, 260, 380, 280) << QRectF(450, 260, 380, 280)
            << false;
    }
    void lock_showsTheCardAndCoversMonitorsByMode() {
        QFETCH(QString, mode);
        QFETCH(QRect, card);
        QFETCH(QRectF, frame);
        QFETCH(bool, covered);

        controller_->lock(*LockMode::fromRawValue(mode.toStdString()));
        QCOMPARE(controller_->card()->geometry(), card);
        QCOMPARE(controller_->card()->frame(), frame);
        QTRY_COMPARE_WITH_TIMEOUT(shown(onCardFace()), cardFace, deadline);
        for (const QPoint& spot : spotsOnEveryMonitor())
            QTRY_COMPARE_WITH_TIMEOUT(shown(spot), covered ? black : white, deadline);

        // One window per monitor, exactly over it.
        QList<QRect> blackouts;
        for (const auto& blackout : controller_->blackouts())
            blackouts.append(blackout->geometry());
        // Stays empty when nothing is covered. The comparison also fixes the order: blackouts
        // follow the screen list.
        QList<QRect> monitors;
        if (covered) {
            for (QScreen* screen : QGuiApplication::screens())
                monitors.append(screen->geometry());
        }
        QCOMPARE(blackouts, monitors);

        // Asking again for the same mode changes nothing on screen.
        controller_->lock(*LockMode::fromRawValue(mode.toStdString()));
        QCOMPARE(int(controller_->blackouts().size()), int(monitors.size()));
        QTRY_COMPARE_WITH_TIMEOUT(shown(onCardFace()), cardFace, deadline);

        // Nothing is left on screen afterwards.
        const QPoint cardSpot = onCardFace();
        // The spot is taken before this call, while the card is still showing.
        controller_->finish("unlocked");
        QTRY_COMPARE_WITH_TIMEOUT(shown(cardSpot), white, deadline);
        for (const QPoint& spot : spotsOnEveryMonitor())
            QTRY_COMPARE_WITH_TIMEOUT(shown(spot), white, deadline);
        QTRY_COMPARE_WITH_TIMEOUT(visibleWindowsNamed(QStringLiteral("Tidymote")), 0, deadline);
    }

    // A monitor that appears during a screen lock is covered at once; the windows already
    // shown stay as they are, and the card stays on top.
    void monitorAddedDuringScreenLock_isCovered() {
        controller_->lock(LockMode::screen);
        QCOMPARE(int(controller_->blackouts().size()), 2);
        const QList<QRect> before{controller_->blackouts()[0]->geometry(),
                                  controller_->blackouts()[1]->geometry()};
        // An unchanged id proves that the native window was kept and not recreated at the same
        // place.
        const QList<WId> ids{controller_->blackouts()[0]->winId(), controller_->blackouts()[1]->winId()};

        // Defines a monitor of 640x400 pixels at (1920, 400) with no output attached; the numbers
        // after the slashes are millimetres. It lies within the area of RIGHT.
        QVERIFY(run(QStringLiteral("xrandr"),
                    {QStringLiteral("--setmonitor"), QStringLiteral("THIRD"),
                     QStringLiteral("640/169x400/106+1920+400"), QStringLiteral("none")}));
        // Removes the monitor if a check below returns early, since it would otherwise stay on the
        // server for later tests.
        auto removeThird = qScopeGuard([] {
            run(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("THIRD")});
        });
        QTRY_COMPARE_WITH_TIMEOUT(int(controller_->blackouts().size()), 3, deadline);
        // The new window is appended, so the first two keep their indexes.
        QCOMPARE(controller_->blackouts()[2]->geometry(), QRect(1920, 400, 640, 400));
        QCOMPARE(controller_->blackouts()[0]->geometry(), before[0]);
        QCOMPARE(controller_->blackouts()[1]->geometry(), before[1]);
        QCOMPARE(controller_->blackouts()[0]->winId(), ids[0]);
        QCOMPARE(controller_->blackouts()[1]->winId(), ids[1]);
        QTRY_COMPARE_WITH_TIMEOUT(shown(QPoint(2500, 780)), black, deadline);
        QTRY_COMPARE_WITH_TIMEOUT(shown(onCardFace()), cardFace, deadline);

        controller_->finish("unlocked");
        QVERIFY(controller_->blackouts().empty());
        // From here the removal is done openly and its result checked, so the guard must not
        // repeat it.
        removeThird.dismiss();
        QVERIFY(run(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("THIRD")}));
        // Waits until Qt has noticed the removal, so that a following test starts with two screens
        // again.
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::screens().size(), 2, deadline);
        QTRY_COMPARE_WITH_TIMEOUT(shown(QPoint(2500, 780)), white, deadline);
    }
};

QTEST_MAIN(TestLockWindows)
#include "tst_lockwindows.moc"
