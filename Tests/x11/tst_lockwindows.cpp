#include "FakeEventTap.h"
#include "HoldButton.h"
#include "InputBlocker.h"
#include "LockCard.h"
#include "LockController.h"
#include "Witness.h"
#include "XInput.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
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

    FakeEventTaps taps_;
    std::unique_ptr<LockController> controller_;

    static bool run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(deadline) && process.exitStatus() == QProcess::NormalExit
               && process.exitCode() == 0;
    }

    // The colour the screen shows at a global point.
    static QColor shown(QPoint global) {
        QScreen* screen = QGuiApplication::screenAt(global);
        if (!screen)
            return {};
        const QPoint local = global - screen->geometry().topLeft();
        const QImage pixel = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
        return pixel.isNull() ? QColor() : pixel.pixelColor(0, 0);
    }

    // A spot on the card's face, left of the centred content.
    QPoint onCardFace() const {
        return controller_->card()->geometry().topLeft() + QPoint(20, 140);
    }

    static QList<QPoint> spotsOnEveryMonitor() {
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
        QVERIFY(run(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("white")}));
        LockController::Services services;
        services.makeTap = taps_.factory();
        services.guardian = nullptr;
        controller_ = std::make_unique<LockController>(std::move(services));
        QTRY_COMPARE_WITH_TIMEOUT(shown(QPoint(30, 30)), white, deadline);
    }

    void init() { QVERIFY(XInput::moveTo(QPoint(640, 700))); }
    void cleanup() { controller_->finish("unlocked"); }

    void lock_showsTheCardAndCoversMonitorsByMode_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QRect>("card");   // global coordinates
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
        for (const LockSurface::Cover& cover : controller_->covers())
            blackouts.append(cover.frame);
        QList<QRect> monitors;
        if (covered) {
            for (QScreen* screen : QGuiApplication::screens())
                monitors.append(screen->geometry());
        }
        QCOMPARE(blackouts, monitors);

        // Asking again for the same mode changes nothing on screen.
        controller_->lock(*LockMode::fromRawValue(mode.toStdString()));
        QCOMPARE(int(controller_->covers().size()), int(monitors.size()));
        QTRY_COMPARE_WITH_TIMEOUT(shown(onCardFace()), cardFace, deadline);

        // Nothing is left on screen afterwards.
        const QPoint cardSpot = onCardFace();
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
        const std::vector<LockSurface::Cover> before = controller_->covers();
        QCOMPARE(int(before.size()), 2);

        QVERIFY(run(QStringLiteral("xrandr"),
                    {QStringLiteral("--setmonitor"), QStringLiteral("THIRD"),
                     QStringLiteral("640/169x400/106+1920+400"), QStringLiteral("none")}));
        auto removeThird = qScopeGuard([] {
            run(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("THIRD")});
        });
        QTRY_COMPARE_WITH_TIMEOUT(int(controller_->covers().size()), 3, deadline);
        const std::vector<LockSurface::Cover> after = controller_->covers();
        QCOMPARE(after[2].frame, QRect(1920, 400, 640, 400));
        // The same windows, where they were.
        QVERIFY(after[0] == before[0]);
        QVERIFY(after[1] == before[1]);
        QTRY_COMPARE_WITH_TIMEOUT(shown(QPoint(2500, 780)), black, deadline);
        QTRY_COMPARE_WITH_TIMEOUT(shown(onCardFace()), cardFace, deadline);

        controller_->finish("unlocked");
        QVERIFY(controller_->covers().empty());
        removeThird.dismiss();
        QVERIFY(run(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("THIRD")}));
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::screens().size(), 2, deadline);
        QTRY_COMPARE_WITH_TIMEOUT(shown(QPoint(2500, 780)), white, deadline);
    }

    // A screen lock maps the black windows the one before it left hidden; only when the
    // monitors change are windows made, and those of monitors gone are destroyed.
    void screenLocks_reuseTheirBlackWindows_untilTheMonitorsChange() {
        const auto windows = [this] {
            QList<quintptr> ids;
            for (const LockSurface::Cover& cover : controller_->covers())
                ids.append(cover.window);
            return ids;
        };
        const auto blackWindowsAnywhere = [] {
            QProcess search;
            search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"),
                                                     QStringLiteral("Tidymote blackout")});
            search.waitForFinished(deadline);
            return int(search.readAllStandardOutput().count('\n'));
        };
        controller_->lock(LockMode::screen);
        const QList<quintptr> first = windows();
        QCOMPARE(first.size(), 2);
        controller_->finish("unlocked");
        for (const QPoint& spot : spotsOnEveryMonitor())
            QTRY_COMPARE_WITH_TIMEOUT(shown(spot), white, deadline);

        controller_->lock(LockMode::screen);
        QCOMPARE(windows(), first);
        for (const QPoint& spot : spotsOnEveryMonitor())
            QTRY_COMPARE_WITH_TIMEOUT(shown(spot), black, deadline);
        QTRY_COMPARE_WITH_TIMEOUT(shown(onCardFace()), cardFace, deadline);
        controller_->finish("unlocked");

        QVERIFY(run(QStringLiteral("xrandr"),
                    {QStringLiteral("--setmonitor"), QStringLiteral("THIRD"),
                     QStringLiteral("640/169x400/106+1920+400"), QStringLiteral("none")}));
        auto removeThird = qScopeGuard([] {
            run(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("THIRD")});
        });
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::screens().size(), 3, deadline);
        controller_->lock(LockMode::screen);
        const QList<quintptr> withThird = windows();
        QCOMPARE(withThird.size(), 3);
        QCOMPARE(withThird.mid(0, 2), first);
        QTRY_COMPARE_WITH_TIMEOUT(shown(QPoint(2500, 780)), black, deadline);
        controller_->finish("unlocked");

        removeThird.dismiss();
        QVERIFY(run(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), QStringLiteral("THIRD")}));
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::screens().size(), 2, deadline);
        controller_->lock(LockMode::screen);
        QCOMPARE(windows(), first);
        controller_->finish("unlocked");
        QTRY_COMPARE_WITH_TIMEOUT(blackWindowsAnywhere(), 2, deadline);
        QTRY_COMPARE_WITH_TIMEOUT(visibleWindowsNamed(QStringLiteral("Tidymote")), 0, deadline);
    }

    // The card opens on the monitor that holds the pointer when the lock starts, in every
    // mode, and the blocker's areas are where its buttons show, also after it moved from
    // one monitor to the other between two locks.
    void card_goesToThePointersMonitor_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QRect>("card");
        for (const QString mode : {"keyboard", "keyboardAndTrackpad", "screen"}) {
            const int top = mode == "screen" ? 460 : 260;
            QTest::newRow(qPrintable(mode + ", pointer on the right"))
                << mode << QPoint(2000, 100) << QRect(1730, top, 380, 280);
            QTest::newRow(qPrintable(mode + ", pointer on the left"))
                << mode << QPoint(100, 100) << QRect(450, top, 380, 280);
        }
    }
    void card_goesToThePointersMonitor() {
        QFETCH(QString, mode);
        QFETCH(QPoint, pointer);
        QFETCH(QRect, card);
        // A lock on the other monitor first, so the card has somewhere else to come from.
        QVERIFY(XInput::moveTo(QPoint(2560, 0) - pointer + QPoint(0, 200)));
        controller_->lock(LockMode::keyboard);
        QTRY_COMPARE_WITH_TIMEOUT(shown(onCardFace()), cardFace, deadline);
        controller_->finish("unlocked");

        QVERIFY(XInput::moveTo(pointer));
        controller_->lock(*LockMode::fromRawValue(mode.toStdString()));
        QCOMPARE(controller_->card()->geometry(), card);
        QTRY_COMPARE_WITH_TIMEOUT(shown(card.topLeft() + QPoint(20, 140)), cardFace, deadline);

        // The hit areas against where the X server really shows the buttons.
        const LockCard& shownCard = *controller_->card();
        QTRY_COMPARE_WITH_TIMEOUT(shownCard.unlockButton->mapToGlobal(QPoint(0, 0)),
                                  controller_->blocker().holdRect->topLeft().toPoint(), deadline);
        QCOMPARE(controller_->blocker().holdRect->size(), QSizeF(shownCard.unlockButton->size()));
        QCOMPARE(controller_->blocker().passThroughRects,
                 QList<QRectF>{QRectF(QPointF(shownCard.addTimeButton->mapToGlobal(QPoint(0, 0))),
                                      QSizeF(shownCard.addTimeButton->size()))});
    }

    // Windows that bypass the window manager (bubbles, tooltips, other programs' menus)
    // mapped or raised by another client during a screen lock end up under the covers and
    // the card.
    void bypassingWindow_ofAnotherClient_staysBelowTheLock() {
        controller_->lock(LockMode::screen);
        const QRect card = controller_->card()->geometry();
        QTRY_COMPARE_WITH_TIMEOUT(shown(onCardFace()), cardFace, deadline);
        // White, over the card's top half and a stretch of black screen beside it.
        Witness bubble;
        QVERIFY(bubble.start(QRect(card.left() - 200, card.top() - 100, 400, 250),
                             {QStringLiteral("--override-redirect")}));
        const QPoint besideCard = card.topLeft() + QPoint(-100, -50);
        QTRY_COMPARE_WITH_TIMEOUT(shown(besideCard), black, deadline);
        QTRY_COMPARE_WITH_TIMEOUT(shown(onCardFace()), cardFace, deadline);

        // Raised again by its owner: back under the lock.
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"),
                                                 QStringLiteral("^witness$")});
        search.waitForFinished(deadline);
        const QString id = QString::fromLatin1(search.readAllStandardOutput()).trimmed();
        QVERIFY(!id.isEmpty());
        QVERIFY(run(QStringLiteral("xdotool"), {QStringLiteral("windowraise"), id}));
        QTest::qWait(200);
        QTRY_COMPARE_WITH_TIMEOUT(shown(besideCard), black, deadline);
        QTRY_COMPARE_WITH_TIMEOUT(shown(onCardFace()), cardFace, deadline);
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        QCOMPARE(screen.pixelColor(besideCard), black);
    }

    // Without a compositor the card is cut to its rounded shape: its corners show either
    // the desktop or the card's face, never a light fringe around the curve.
    void cardCorners_withoutCompositor_haveNoLightFringe() {
        controller_->lock(LockMode::keyboard);
        QTRY_COMPARE_WITH_TIMEOUT(shown(onCardFace()), cardFace, deadline);
        const QRect card = controller_->card()->geometry();
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const int r = int(LockCard::cornerRadius);
        int face = 0, desktop = 0;
        for (const QPoint corner : {card.topLeft(), card.topRight() - QPoint(r - 1, 0),
                                    card.bottomLeft() - QPoint(0, r - 1),
                                    card.bottomRight() - QPoint(r - 1, r - 1)}) {
            for (int y = 0; y < r; ++y) {
                for (int x = 0; x < r; ++x) {
                    const QColor pixel = shot.pixelColor(corner + QPoint(x, y));
                    QVERIFY2(pixel == cardFace || pixel == white,
                             qPrintable(QStringLiteral("%1 at %2,%3").arg(pixel.name()).arg(x).arg(y)));
                    face += pixel == cardFace;
                    desktop += pixel == white;
                }
            }
        }
        QVERIFY(face > 0 && desktop > 0);
    }

    // The keyboard lock leaves the pointer free, so a drop-down of ours opens and stays
    // open; the keys typed meanwhile are still swallowed, at the list and everywhere else.
    void keyboardLock_dropDownOpens_andKeysStayBlocked() {
        Witness witness;
        QVERIFY(witness.start(QRect(1400, 100, 400, 300)));
        QWidget window;
        window.setWindowTitle(QStringLiteral("drop-down"));
        auto* list = new QComboBox(&window);
        list->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
        (new QVBoxLayout(&window))->addWidget(list);
        window.setGeometry(200, 200, 300, 100);
        QVERIFY(XInput::showActive(&window));

        InputBlocker blocker;
        int caught = 0;
        blocker.onBlockedKey = [&] { ++caught; };
        QVERIFY(blocker.start(LockMode::keyboard));
        QVERIFY(XInput::click(list));
        QTRY_VERIFY_WITH_TIMEOUT(list->view()->isVisible(), deadline);
        // Past the tap's own checks on its grab.
        QTest::qWait(600);
        QVERIFY(list->view()->isVisible());

        QVERIFY(XInput::xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return"),
                                 QStringLiteral("x")}));
        QTRY_COMPARE_WITH_TIMEOUT(caught, 3, deadline);
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(witness.keyPresses(), 0);

        // Closed with a click elsewhere: the keyboard stays locked.
        QVERIFY(XInput::click(QPoint(640, 700)));
        QTRY_VERIFY_WITH_TIMEOUT(!list->view()->isVisible(), deadline);
        QTest::qWait(200);
        QVERIFY(XInput::xdotool({QStringLiteral("type"), QStringLiteral("wipe")}));
        QTRY_COMPARE_WITH_TIMEOUT(caught, 7, deadline);
        QCOMPARE(witness.keyPresses(), 0);
        blocker.stop();
    }
};

QTEST_MAIN(TestLockWindows)
#include "tst_lockwindows.moc"
