#include "CardPixels.h"
#include "LockHost.h"
#include "XInput.h"

#include <QtTest>

// Locks on X11 screens that Qt scales: Xft.dpi as desktops set it on HiDPI screens,
// QT_SCALE_FACTOR, and two monitors at different scales. The card's buttons are found
// where the screenshot shows them, in the X server's pixels, and pressed there with XTEST,
// as a user would: nothing of the app's own idea of where they are is trusted.
class TestLockScales : public QObject {
    Q_OBJECT

    static QImage screenshot() {
        QProcess import;
        import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
        import.waitForFinished(15'000);
        return QImage::fromData(import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
    }

    static bool press(QPoint at, double seconds) {
        return XInput::xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"),
                                QString::number(seconds), QStringLiteral("mouseup"), QStringLiteral("1")});
    }

    static void setXftDpi(int dpi) {
        QProcess xrdb;
        xrdb.start(QStringLiteral("xrdb"), {QStringLiteral("-merge")});
        xrdb.waitForStarted();
        xrdb.write(QStringLiteral("Xft.dpi: %1\n").arg(dpi).toUtf8());
        xrdb.closeWriteChannel();
        xrdb.waitForFinished();
    }

private slots:
    void cleanup() { setXftDpi(96); }

    void pointerLocks_endWhereTheButtonsShow_data() {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QRect>("screen"); // where the pointer rests, in X pixels
        QTest::addColumn<double>("scale"); // of that screen
        QTest::addColumn<QString>("mode");
        const QRect left(0, 0, 1280, 800), right(1280, 0, 1280, 800);
        struct Setup {
            const char* name;
            int dpi;
            const char* environment;
            QRect screen;
            double scale;
        };
        const Setup setups[] = {
            {"Xft.dpi 96", 96, "", left, 1},
            {"Xft.dpi 120", 120, "", left, 1.25},
            {"Xft.dpi 144", 144, "", left, 1.5},
            {"Xft.dpi 192", 192, "", left, 2},
            {"QT_SCALE_FACTOR 2", 96, "QT_SCALE_FACTOR=2", right, 2},
            {"screens at 1 and 1.5, on the 1.5 one", 96, "QT_SCREEN_SCALE_FACTORS=1;1.5", right, 1.5},
        };
        for (const Setup& setup : setups) {
            for (const char* mode : {"keyboard", "keyboardAndTrackpad", "screen"}) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(setup.name), QLatin1String(mode))))
                    << setup.dpi << QString::fromLatin1(setup.environment) << setup.screen << setup.scale
                    << QString::fromLatin1(mode);
            }
        }
    }
    void pointerLocks_endWhereTheButtonsShow() {
        QFETCH(int, dpi);
        QFETCH(QString, environment);
        QFETCH(QRect, screen);
        QFETCH(double, scale);
        QFETCH(QString, mode);
        setXftDpi(dpi);
        QVERIFY(XInput::xdotool({QStringLiteral("mousemove"), QString::number(screen.center().x()),
                                 QString::number(screen.top() + 40)}));
        LockHost host;
        QVERIFY(host.start({}, environment.isEmpty() ? QStringList() : QStringList{environment}));
        host.send(QStringLiteral("lock ") + mode);
        QVERIFY(host.waitFor(QStringLiteral("changed locked=1")));

        std::optional<CardPixels::Buttons> buttons;
        QImage shot;
        QVERIFY2(QTest::qWaitFor([&] { return (buttons = CardPixels::findButtons(shot = screenshot(), screen)).has_value(); },
                                 LockHost::deadline),
                 "no card's buttons on the screen with the pointer");
        // Drawn at the screen's scale: the button is 32 of Qt's pixels high.
        QVERIFY2(qAbs(buttons->unlock.height() - 32 * scale) <= 3, qPrintable(QString::number(buttons->unlock.height())));
        if (mode == QLatin1String("screen")) {
            // Every pixel of both screens is black but the card's.
            const QRect card = buttons->unlock.adjusted(-400, -400, 400, 400);
            int uncovered = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    uncovered += !card.contains(x, y) && qGray(shot.pixel(x, y)) > 0;
            QCOMPARE(uncovered, 0);
        }

        // "Add a minute" where it shows.
        const int before = LockHost::secondsLeft(host.state());
        QVERIFY(press(buttons->add, 0.1));
        QTRY_VERIFY_WITH_TIMEOUT(LockHost::secondsLeft(host.state()) > before + 30, LockHost::deadline);

        if (mode == QLatin1String("keyboard")) {
            QVERIFY(press(buttons->unlock.center(), 0.1));
            QVERIFY(host.waitFor(QStringLiteral("changed locked=0")));
            QVERIFY(host.errors().contains(QStringLiteral("lock finished: unlocked")));
            return;
        }
        // Held beside the buttons: nothing ends.
        QVERIFY(press(buttons->unlock.bottomRight() + QPoint(40, 60), 2));
        QCOMPARE(LockHost::number(host.state(), QStringLiteral("locked")), 1);
        // Held on Unlock: the lock ends.
        QVERIFY(press(buttons->unlock.center(), 2));
        QVERIFY2(host.waitFor(QStringLiteral("changed locked=0"), 3000), qPrintable(host.errors()));
        QVERIFY(host.errors().contains(QStringLiteral("lock finished: held unlock")));
    }
};

QTEST_MAIN(TestLockScales)
#include "tst_lockscales.moc"
