#include "AppProcess.h"
#include "CountdownLabel.h"
#include "HoldButton.h"
#include "LockCard.h"
#include "SettingsStore.h"
#include "XInput.h"

#include <QLayout>
#include <QtTest>

// The lock card of the real app as the user finds it on screen, in the private X session
// with two monitors (LEFT at 0,0 and RIGHT at 1280,0, 1280x800 each): the buttons work
// where the card shows them, also when the card shows somewhere else than last time.
class TestCardOnScreen : public QObject {
    Q_OBJECT

    static constexpr int deadline = 20'000;
    static constexpr QRect left{0, 0, 1280, 800};
    static constexpr QRect right{1280, 0, 1280, 800};

    // Where a button sits inside the card in `mode`, from a card laid out as the app lays
    // out its own.
    static QRect buttonInCard(LockMode mode, bool unlock) {
        LockCard card;
        card.configure(mode);
        card.layout()->activate();
        const QWidget* button = unlock ? static_cast<QWidget*>(card.unlockButton) : card.addTimeButton;
        return QRect(button->mapTo(&card, QPoint(0, 0)), button->size());
    }

    // The card's frame as the X server has it, once it is on screen.
    static QRect cardFrame(const AppProcess& app) {
        QRect frame;
        AppProcess::waitFor([&] {
            for (const QString& window : X::windows(app.pid(), "^Tidymote$")) {
                const QRect r = X::geometry(window);
                if (r.size() == QSize(LockCard::width, LockCard::height))
                    frame = r;
            }
            return frame.isValid();
        }, deadline);
        return frame;
    }

    // The minutes of the countdown the card shows: the shown label compared with the
    // label drawn for every text it could show.
    static int minutesShown(const QRect& frame, LockMode mode) {
        LockCard card;
        card.configure(mode);
        card.countdown->setText(QStringLiteral("Unlocks by itself in 0:00"));
        card.layout()->activate();
        const QRect label(card.countdown->mapTo(&card, QPoint(0, 0)) - QPoint(20, 0),
                          card.countdown->size() + QSize(40, 0));
        const QImage shown = X::screenshot().copy(label.translated(frame.topLeft()))
                                 .convertToFormat(QImage::Format_RGB32);
        int best = -1;
        qint64 bestDifference = std::numeric_limits<qint64>::max();
        for (int seconds = 0; seconds < 180; ++seconds) {
            card.countdown->setText(QStringLiteral("Unlocks by itself in %1:%2")
                                        .arg(seconds / 60)
                                        .arg(seconds % 60, 2, 10, QLatin1Char('0')));
            card.layout()->activate();
            const QImage drawn = card.grab(label).toImage().convertToFormat(QImage::Format_RGB32);
            qint64 difference = 0;
            for (int y = 0; y < std::min(drawn.height(), shown.height()); ++y)
                for (int x = 0; x < std::min(drawn.width(), shown.width()); ++x)
                    difference += qAbs(qGray(drawn.pixel(x, y)) - qGray(shown.pixel(x, y)));
            if (difference < bestDifference) {
                bestDifference = difference;
                best = seconds / 60;
            }
        }
        return best;
    }

    static void press(QPoint at) {
        X::xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()),
                    "mousedown", "1"});
    }
    static void release() { X::xdotool({"mouseup", "1"}); }
    static void clickAt(QPoint at) {
        X::xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()),
                    "click", "1"});
    }
    static bool isBlack(QPoint at) { return X::screenshot().pixelColor(at) == QColor(Qt::black); }

private slots:
    void cleanup() { release(); }

    // A keyboard lock ended with a click, then a screen lock, whose card sits low on the
    // pointer's monitor: its visible buttons work, the old card's places do nothing.
    void secondLockElsewhere_buttonsWorkWhereShown_data() {
        QTest::addColumn<QRect>("secondMonitor");
        QTest::newRow("pointer stays on the left") << left;
        QTest::newRow("pointer moved to the right") << right;
    }
    void secondLockElsewhere_buttonsWorkWhereShown() {
        QFETCH(QRect, secondMonitor);
        AppProcess app;
        {
            SettingsStore defaults(app.settingsPath());
            defaults.setBool("welcome.shown", true);
            defaults.setInteger("lock.length", 60);
        }
        QVERIFY(XInput::moveTo(left.center() + QPoint(0, 300)));
        app.start({"--no-lock"});
        QVERIFY(app.waitUntilRunning());

        QCOMPARE(app.runSecond({"tidymote://lock/keyboard"}), 0);
        QVERIFY(app.waitForLog("blocking input: keyboard"));
        const QRect first = cardFrame(app);
        QVERIFY(left.contains(first));
        const QPoint oldUnlock = buttonInCard(LockMode::keyboard, true).translated(first.topLeft()).center();
        clickAt(oldUnlock);
        QVERIFY(app.waitForLog("lock finished: unlocked"));

        QVERIFY(XInput::moveTo(secondMonitor.topLeft() + QPoint(100, 100)));
        QCOMPARE(app.runSecond({"tidymote://lock/screen"}), 0);
        QVERIFY(app.waitForLog("blocking input: screen"));
        const QRect second = cardFrame(app);
        QVERIFY(secondMonitor.contains(second));
        QCOMPARE(second.center().x(), secondMonitor.center().x());
        QCOMPARE(second.bottom() + 1, secondMonitor.bottom() + 1 - int(LockCard::lowMargin));
        QVERIFY(AppProcess::waitFor([&] { return isBlack(oldUnlock); }, deadline));

        // Holding where the first card's Unlock was, now plain black, ends nothing.
        press(oldUnlock);
        QTest::qWait(2'500);
        release();
        QCOMPARE(app.count("lock finished"), 1);

        // "Add a minute" where it shows: the minute shows too.
        QCOMPARE(minutesShown(second, LockMode::screen), 0);
        clickAt(buttonInCard(LockMode::screen, false).translated(second.topLeft()).center());
        QVERIFY(AppProcess::waitFor([&] { return minutesShown(second, LockMode::screen) == 1; },
                                    5'000));

        // Holding the visible "Hold to unlock" ends the lock.
        press(buttonInCard(LockMode::screen, true).translated(second.topLeft()).center());
        QVERIFY(app.waitForLog("lock finished: held unlock", 1, 10'000));
        release();
        QCOMPARE(app.count("lock finished"), 2);
    }
};

QTEST_MAIN(TestCardOnScreen)
#include "tst_cardonscreen.moc"
