/*
 * Checks the lock card's widgets by building them in memory, rendering them to images and
 * comparing pixels, sizes and texts. Many checks come in pairs: a slot whose name ends in _data
 * fills a table, and Qt Test runs the slot of the same name once per row, which fetches the
 * columns by name. No state passes from one test to the next, since each builds its own widgets.
 * The countdown tests ask for the Cantarell font, and the last of them shows a real window and
 * reads it back from the screen.
 */
#include "CountdownLabel.h"
#include "HoldButton.h"
#include "LockCard.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QFontInfo>
#include <QLabel>
#include <QScreen>
#include <QtTest>

#include <cmath>

// The lock card and its button, without a display: sizes, drawing, clicks, texts and
// placement arithmetic.
class TestLockCard : public QObject {
    Q_OBJECT

    static QImage render(HoldButton& button) {
        // The button is never shown, so nothing else gives it a size: it has to take its size hint
        // before it is drawn. The fixed pixel format lets two renders be compared pixel by pixel.
        button.resize(button.sizeHint());
        return button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

private slots:
    void holdButton_sizeFollowsTheTitle_data() {
        QTest::addColumn<QString>("title");
        QTest::newRow("short title") << QStringLiteral("Go");
        QTest::newRow("Unlock") << QStringLiteral("Unlock");
        QTest::newRow("long title") << QStringLiteral("A rather long title for a button");
    }
    void holdButton_sizeFollowsTheTitle() {
        QFETCH(QString, title);
        HoldButton button(title);
        const int textWidth =
            int(std::ceil(QFontMetricsF(HoldButton::titleFont()).horizontalAdvance(title)));
        // 36 is added to the rounded-up text width, and 110 is the least width: a text 74 wide or
        // less stays at 110 (74 + 36), one 100 wide gives 136.
        QCOMPARE(button.sizeHint(), QSize(std::max(110, textWidth + 36), 32));
        // The formula above would pass on either side of the minimum; this pins the two short
        // titles to it and the long one beyond it.
        if (title.size() <= 6)
            QCOMPARE(button.sizeHint().width(), 110);
        else
            QVERIFY(button.sizeHint().width() > 110);
    }

    void holdButton_retitleResizes() {
        HoldButton button(QStringLiteral("Unlock"));
        QCOMPARE(button.sizeHint().width(), 110);
        button.setTitle(QStringLiteral("Hold to unlock, please, for a while"));
        QVERIFY(button.sizeHint().width() > 110);
        // The accessible name does not follow setTitle: it stays what the constructor was given.
        QCOMPARE(button.accessibleName(), QStringLiteral("Unlock"));
    }

    // The fill grows from the left edge and never beyond the right one.
    void holdButton_fillsUpToProgress_data() {
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("leftFilled");
        QTest::addColumn<bool>("rightFilled");
        QTest::newRow("none") << 0.0 << false << false;
        // Progress outside 0 to 1 has to look like the nearer bound: -0.5 like empty, 1.7 like
        // full.
        QTest::newRow("below zero") << -0.5 << false << false;
        QTest::newRow("half") << 0.5 << true << false;
        QTest::newRow("beyond one") << 1.7 << true << true;
    }
    void holdButton_fillsUpToProgress() {
        QFETCH(double, progress);
        QFETCH(bool, leftFilled);
        QFETCH(bool, rightFilled);
        HoldButton button(QStringLiteral("Unlock"));
        // Drawn before any progress is set, as the reference for the filled image.
        const QImage empty = render(button);
        button.setProgress(progress);
        const QImage image = render(button);
        // At a width of 110 the samples lie at x = 27 and x = 82 (integer division). A half fill
        // ends near 55, so it covers the first and not the second.
        const int w = image.width();
        // Sample the top band, clear of the title and of the rounded corners.
        const QPoint left(w / 4, 5), right(w * 3 / 4, 5);
        QCOMPARE(image.pixel(left) != empty.pixel(left), leftFilled);
        QCOMPARE(image.pixel(right) != empty.pixel(right), rightFilled);
        if (leftFilled)
            QVERIFY(qGray(image.pixel(left)) > qGray(empty.pixel(left)));
    }

    void holdButton_clickRunsOnlyWhenReleasedInside_data() {
        QTest::addColumn<QPoint>("releaseAt");
        QTest::addColumn<bool>("hasCallback");
        QTest::addColumn<int>("clicks");
        // The button is at least 110 wide and 32 high from (0, 0): (20, 16) is inside, x = -30 is
        // off the left edge and y = 40 is below the bottom one.
        QTest::newRow("inside") << QPoint(20, 16) << true << 1;
        QTest::newRow("outside") << QPoint(-30, 16) << true << 0;
        QTest::newRow("below") << QPoint(20, 40) << true << 0;
        QTest::newRow("no callback") << QPoint(20, 16) << false << 0;
    }
    void holdButton_clickRunsOnlyWhenReleasedInside() {
        QFETCH(QPoint, releaseAt);
        QFETCH(bool, hasCallback);
        QFETCH(int, clicks);
        HoldButton button(QStringLiteral("Unlock"));
        button.resize(button.sizeHint());
        int clicked = 0;
        if (hasCallback)
            button.onClick = [&] { ++clicked; };
        // Each row presses at the same inside point, so where a callback is set the release point
        // alone decides whether it was a click.
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(20, 16));
        QVERIFY(button.isPressed());
        // Kept to show that the pressed state has a look of its own: the image after the release
        // must differ, even when the release fell outside.
        const QImage pressed = button.grab().toImage();
        QTest::mouseRelease(&button, Qt::LeftButton, {}, releaseAt);
        QVERIFY(!button.isPressed());
        QVERIFY(button.grab().toImage() != pressed);
        QCOMPARE(clicked, clicks);
    }

    void holdButton_isAnAccessibleButtonWhosePressClicks() {
        HoldButton button(QStringLiteral("Unlock"));
        int clicked = 0;
        button.onClick = [&] { ++clicked; };
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Unlock"));
        QVERIFY(accessible->actionInterface());
        // Takes the way of assistive tools, through the interface Qt hands out for the widget. It
        // has to end in the same onClick as the mouse, once, and leave the button up.
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicked, 1);
        QVERIFY(!button.isPressed());
        // Without a callback the press still has to report success.
        button.onClick = nullptr;
        QVERIFY(button.accessibilityPerformPress());
    }

    void caughtLine_singularOnlyForOne_data() {
        QTest::addColumn<long long>("count");
        QTest::addColumn<QString>("text");
        // The LL suffix matters: Qt Test checks each value against the type of its column, here
        // long long.
        QTest::newRow("0") << 0LL << QStringLiteral("0 key presses caught");
        QTest::newRow("1") << 1LL << QStringLiteral("1 key press caught");
        QTest::newRow("2") << 2LL << QStringLiteral("2 key presses caught");
        QTest::newRow("1001") << 1001LL << QStringLiteral("1001 key presses caught");
    }
    void caughtLine_singularOnlyForOne() {
        QFETCH(long long, count);
        QFETCH(QString, text);
        LockCard card;
        card.showCaught(count);
        QCOMPARE(card.caught->text(), text);
    }

    void configure_setsTextsAndResetsTheCard() {
        LockCard card;
        card.configure(LockMode::screen);
        QCOMPARE(card.headline->text(), QStringLiteral("Screen cleaning"));
        QCOMPARE(card.unlockButton->title(), QStringLiteral("Hold to unlock"));
        // Leaves marks of use on the card, so that the second configure has something to clear.
        card.unlockButton->setProgress(0.7);
        card.showCaught(3);

        card.configure(LockMode::keyboard);
        QCOMPARE(card.headline->text(), QStringLiteral("Keyboard locked"));
        QCOMPARE(card.hint->text(), QStringLiteral("Click Unlock when you're done."));
        QCOMPARE(card.unlockButton->title(), QStringLiteral("Unlock"));
        QCOMPARE(card.unlockButton->progress(), 0.0);
        // Blank means one space here, not an empty string.
        QCOMPARE(card.caught->text(), QStringLiteral(" "));
        QCOMPARE(card.size(), QSize(380, 280));
        QVERIFY(!card.addTimeButton->isProminent());
        QVERIFY(card.unlockButton->isProminent());
    }

    void place_lowOrCentredOnTheScreensOwnFrame_data() {
        QTest::addColumn<QRectF>("screen");
        QTest::addColumn<bool>("low");
        QTest::addColumn<QPointF>("origin");
        // x centres the 380 wide card: (1440 - 380) / 2 = 530. Low is 60 from the frame's own y,
        // centred is (900 - 280) / 2 = 310. With a negative origin the offsets start there: -1280
        // + 450 = -830, -200 + 60 = -140 and -200 + 260 = 60.
        QTest::newRow("low on 1440x900") << QRectF(0, 0, 1440, 900) << true << QPointF(530, 60);
        QTest::newRow("centred on 1440x900") << QRectF(0, 0, 1440, 900) << false << QPointF(530, 310);
        QTest::newRow("centred, negative origin")
            << QRectF(-1280, -200, 1280, 800) << false << QPointF(-830, 60);
        QTest::newRow("low, negative origin")
            << QRectF(-1280, -200, 1280, 800) << true << QPointF(-830, -140);
    }
    void place_lowOrCentredOnTheScreensOwnFrame() {
        QFETCH(QRectF, screen);
        QFETCH(bool, low);
        QFETCH(QPointF, origin);
        QCOMPARE(LockCard::origin(screen, QSizeF(380, 280), low), origin);
    }

    // With a font whose "1" is narrower than its "0" (Cantarell, the default of some
    // desktops), the countdown keeps its width and its text stays put from one second
    // to the next.
    void countdown_doesNotShiftWithProportionalDigits() {
        QFont proportional(QStringLiteral("Cantarell"));
        proportional.setPixelSize(13);
        // QFontInfo tells which font was really matched. Without Cantarell installed Qt would
        // quietly substitute another, perhaps one with equal digits, and the test would prove
        // nothing.
        QCOMPARE(QFontInfo(proportional).family(), QStringLiteral("Cantarell"));
        const QFontMetricsF metrics(proportional);
        QVERIFY(metrics.horizontalAdvance(QLatin1Char('1')) < metrics.horizontalAdvance(QLatin1Char('0')));

        CountdownLabel label;
        label.setFont(proportional);
        label.setPalette(QPalette(Qt::black, Qt::white));
        const auto render = [&](const QString& time) {
            label.setText(QStringLiteral("Unlocks by itself in ") + time);
            label.resize(label.sizeHint());
            return label.grab().toImage();
        };
        // The extremes come first, narrow digits alone and then wide ones alone, followed by a
        // mixture.
        const QImage ones = render(QStringLiteral("1:11"));
        const QImage zeros = render(QStringLiteral("0:00"));
        const QImage mixed = render(QStringLiteral("4:08"));
        QCOMPARE(ones.size(), zeros.size());
        QCOMPARE(mixed.size(), zeros.size());
        // "Unlocks by itself in " is drawn in the same pixels whatever the time.
        const int prefix = int(metrics.horizontalAdvance(QStringLiteral("Unlocks by itself in ")));
        QCOMPARE(ones.copy(0, 0, prefix, ones.height()), zeros.copy(0, 0, prefix, zeros.height()));
        QCOMPARE(mixed.copy(0, 0, prefix, mixed.height()), zeros.copy(0, 0, prefix, zeros.height()));
        // The comparisons above would also hold if no digits were drawn at all.
        QVERIFY(ones != zeros);
    }

    // A new text that only changes digits repaints just their cells: after each change the
    // window holds what a whole paint of the new text draws, stale digits nowhere. Changes
    // of the length or of the words go through the whole repaint.
    void countdown_windowHoldsTheWholeTextAfterEachChange() {
        QFont proportional(QStringLiteral("Cantarell"));
        proportional.setPixelSize(13);
        CountdownLabel label;
        label.setFont(proportional);
        label.setPalette(QPalette(Qt::black, Qt::white));
        label.setText(QStringLiteral("Unlocks by itself in 10:00"));
        // The window must not change its size with the text, so it is fixed to the longest one,
        // 10:00, with some room around it.
        label.setFixedSize(label.sizeHint() + QSize(40, 4));
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        // Reads the pixels the window really holds. label.grab() would paint the whole widget anew
        // and so hide any stale digit.
        const auto held = [&] {
            return label.screen()->grabWindow(label.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        // A label of its own draws each text from scratch.
        const auto drawn = [&] {
            CountdownLabel fresh;
            fresh.setFont(label.font());
            fresh.setPalette(label.palette());
            fresh.setFixedSize(label.size());
            fresh.setText(label.text());
            return fresh.grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        // Painting happens later, in the event loop, so the comparison is retried until it holds
        // or times out.
        QTRY_COMPARE(held(), drawn());
        // The order matters, as each text is painted over the one before: 10:00 to 9:59 changes
        // the length, 9:59 to 9:58 one digit, 9:50 to 8:49 every digit, and "Ends" the words.
        for (const char* text : {"Unlocks by itself in 9:59", "Unlocks by itself in 9:58", "Unlocks by itself in 9:50",
                                 "Unlocks by itself in 8:49", "Unlocks by itself in 1:11", "Unlocks by itself in 0:00",
                                 "Ends by itself in 0:00", "Ends by itself in 4:07"}) {
            label.setText(QString::fromLatin1(text));
            QCOMPARE(label.text(), QString::fromLatin1(text));
            QTRY_VERIFY2(held() == drawn(), text);
        }
    }
};

// Makes the application object the widgets need and runs the private slots. The .moc include after
// it is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestLockCard)
#include "tst_lockcard.moc"
