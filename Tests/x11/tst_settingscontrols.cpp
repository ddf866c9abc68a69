/*
 * Puts setting labels in a real window, clicks their info buttons through the X server and checks
 * the popover that follows: when it opens and closes, where it sits, how its text wraps and what
 * its link opens. The popover tests share one pattern: build a Form, add labels, make the window
 * active, then send input. Effects of a click or key arrive later through the event loop, so the
 * checks poll up to XInput::deadline instead of reading the state at once. The arrow test goes
 * further and reads the drawn pixels back from a grab of the screen.
 */
#include "SettingsControls.h"
#include "XInput.h"

#include <QDesktopServices>
#include <QVBoxLayout>
#include <QtTest>

#include <numeric>

// Takes the place of the desktop's URL handler. QDesktopServices finds the slot by its name as a
// string, so renaming open() or changing its QUrl parameter breaks the link test at run time, not
// at build time.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

// Setting labels and their info popovers, driven by real clicks.
class TestSettingsControls : public QObject {
    Q_OBJECT

    static inline const QString shortInfo = QStringLiteral("Every lock ends by itself.");

    // The window lives on the stack and owns whatever is added, because the layout gives each
    // label the window as its parent. Label and button pointers are therefore valid only while the
    // Form is. The window must stay declared before the layout, whose initializer takes its
    // address.
    struct Form {
        QWidget window;
        QVBoxLayout* layout = new QVBoxLayout(&window);
        SettingLabel* add(SettingLabel* label) {
            layout->addWidget(label);
            return label;
        }
        Form() { window.resize(420, 200); }
    };

    // Open means that the button's own state and the popover on screen agree. The popover may be
    // null before the first opening, so code that reads it waits for this to hold first.
    static bool isOpen(InfoButton* button) {
        return button->state().shown() && button->popover() != nullptr && button->popover()->isVisible();
    }
    // Not the plain opposite of isOpen(): when the state and the widget disagree both return
    // false, so a polling check keeps waiting through such a half-way moment. A button without a
    // popover counts as closed.
    static bool isClosed(InfoButton* button) {
        return !button->state().shown() && (button->popover() == nullptr || !button->popover()->isVisible());
    }

private slots:
    void label_showsTheButtonOnlyWithAnExplanation_data() {
        QTest::addColumn<bool>("withInfo");
        QTest::addColumn<bool>("withLink");
        QTest::newRow("title only") << false << false;
        // A link alone must not bring up a button: the expectation below depends on withInfo and
        // ignores withLink.
        QTest::newRow("link but no explanation") << false << true;
        QTest::newRow("explanation") << true << false;
        QTest::newRow("explanation and link") << true << true;
    }
    void label_showsTheButtonOnlyWithAnExplanation() {
        QFETCH(bool, withInfo);
        QFETCH(bool, withLink);
        const std::optional<QString> info = withInfo ? std::optional(shortInfo) : std::nullopt;
        const std::optional<SettingLink> link =
            withLink ? std::optional(SettingLink{"Read more", QUrl("https://example.org/more")})
                     : std::nullopt;
        // The title carries markup on purpose. QLabel would by default guess this to be rich text
        // and hide the tags, and text() returns the same string either way, so the text format is
        // checked as well.
        SettingLabel label(QStringLiteral("Unlock <b>by</b> itself after"), info, link);
        // The label has to be on screen, because isVisible() on the button is false as long as its
        // parent is hidden.
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QCOMPARE(label.titleLabel()->text(), QStringLiteral("Unlock <b>by</b> itself after"));
        QCOMPARE(label.titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(label.infoButton() != nullptr, withInfo);
        if (withInfo) {
            QVERIFY(label.infoButton()->isVisible());
            QCOMPARE(label.infoButton()->toolTip(), shortInfo);
            QCOMPARE(label.infoButton()->accessibleName(), QStringLiteral("More about this setting"));
            QVERIFY(!label.infoButton()->icon().isNull());
        }
    }

    void clickingTwice_opensBelowTheButtonThenCloses() {
        Form form;
        InfoButton* button = form.add(new SettingLabel("Opening Tidymote", shortInfo))->infoButton();
        QVERIFY(XInput::showActive(&form.window));

        QVERIFY(XInput::click(button));
        QTRY_VERIFY_WITH_TIMEOUT(isOpen(button), XInput::deadline);
        // Fetched only now, since isOpen() has just shown that it is not null.
        InfoPopover* popover = button->popover();
        QCOMPARE(popover->linkLabel(), nullptr);
        QCOMPARE(popover->infoLabel()->text(), shortInfo);
        // The text column is 260 wide with a margin of 14 on each side, 288 in all. The next two
        // checks make sure the extra width is split that way and not put on one side.
        QCOMPARE(popover->width(), 260 + 2 * 14);
        QCOMPARE(popover->contentRect().width(), 260);
        QCOMPARE(popover->infoLabel()->geometry().left(), 14);
        // Opens below the button: its arrow's tip on the middle of the button's bottom edge.
        const QPoint bottomMiddle = button->mapToGlobal(QPoint(button->width() / 2, button->height()));
        QTRY_COMPARE_WITH_TIMEOUT(popover->arrowTip(), bottomMiddle, XInput::deadline);
        QVERIFY(popover->screen()->availableGeometry().contains(popover->frameGeometry()));

        QVERIFY(XInput::click(button));
        // This wait ends at the first moment the popover is closed. A popover that closes on the
        // press and opens again on the release would pass it, which is why a second look follows
        // after a pause.
        QTRY_VERIFY_WITH_TIMEOUT(isClosed(button), XInput::deadline);
        // The closing click must not have reopened it a moment later.
        QTest::qWait(300);
        QVERIFY(isClosed(button));

        // A third click shows that closing by the button leaves it ready to open again, and gives
        // Escape a popover to close.
        QVERIFY(XInput::click(button));
        QTRY_VERIFY_WITH_TIMEOUT(isOpen(button), XInput::deadline);
        QVERIFY(XInput::key("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(isClosed(button), XInput::deadline);
    }

    // Read off the screen: the arrow's tip sits right under the symbol, on its middle
    // column, and both slanted edges are drawn in the bubble's border colour.
    void arrow_pointsAtTheButtonWithTheBorderOnBothEdges() {
        Form form;
        InfoButton* button = form.add(new SettingLabel("Opening Tidymote", shortInfo))->infoButton();
        QVERIFY(XInput::showActive(&form.window));
        QVERIFY(XInput::click(button));
        QTRY_VERIFY_WITH_TIMEOUT(isOpen(button), XInput::deadline);
        InfoPopover* popover = button->popover();
        QVERIFY(QTest::qWaitForWindowExposed(popover));
        QTest::qWait(200);  // painted

        // How many columns are searched on either side of the middle: the arrow's height and four
        // more, so that slightly misplaced edges are still found and reported.
        const int reach = InfoPopover::arrowHeight + 4;
        const QPoint buttonTop = button->mapToGlobal(QPoint(0, 0));
        const int centre = buttonTop.x() + button->width() / 2;
        const int arrowTop = popover->mapToGlobal(QPoint(0, 0)).y();
        // The strip runs from the top of the button to the last row of the arrow. Its width of 2 *
        // reach + 1 is odd, so centre is its exact middle column; a reach of 12 gives 25 columns,
        // 12 on each side.
        const QRect area(centre - reach, buttonTop.y(), 2 * reach + 1,
                         arrowTop + InfoPopover::arrowHeight - buttonTop.y());
        const QPoint origin = button->screen()->geometry().topLeft();  // a screen grabs in its own terms
        const QImage shot = button->screen()
                                ->grabWindow(0, area.x() - origin.x(), area.y() - origin.y(),
                                             area.width(), area.height())
                                .toImage();
        XInput::screenshot(QStringLiteral("popover-arrow"), &form.window, popover->frameGeometry());
        // Takes global coordinates, like the rest of the test, and shifts them into the image.
        // That relies on one image pixel per logical pixel.
        const auto gray = [&](int x, int y) { return qGray(shot.pixel(x - area.x(), y - area.y())); };
        // At least 40 % of the way from white to the border: what a 1-pixel slanted line
        // leaves in the pixel it crosses most.
        const int border = qGray(popover->borderColor().rgb());
        // Lower is darker, so ink is a gray at or below this value. For a border gray of 200: 255
        // - 55 * 4 / 10 = 255 - 22 = 233.
        const int inked = 255 - (255 - border) * 4 / 10;

        // The lowest row of the symbol, and the row of the tip: the first row under it
        // with ink near the middle.
        int symbolBottom = -1;
        // Rows are visited from top to bottom, so the last assignment leaves the lowest inked row.
        // It stays -1 if the symbol was not drawn.
        for (int y = buttonTop.y(); y < buttonTop.y() + button->height(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (gray(x, y) <= inked)
                    symbolBottom = y;
        int tipRow = -1;
        QList<int> tipColumns;
        // Starts under the symbol so that its own ink is not taken for the arrow, and stops after
        // the first row with ink. If there is none, tipColumns stays empty and tipRow means
        // nothing, so that is checked before either is used.
        for (int y = symbolBottom + 1; y <= area.bottom() && tipColumns.isEmpty(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                if (gray(x, y) <= inked)
                    tipColumns << x;
            tipRow = y;
        }
        QVERIFY2(symbolBottom >= 0 && !tipColumns.isEmpty(), "no symbol or no arrow on screen");
        // Adjacent rows differ by 1, so a difference of 2 allows one blank row. With the symbol
        // ending at row 40, the tip may be at row 41 or 42.
        QVERIFY2(tipRow - symbolBottom <= 2,
                 qPrintable(QStringLiteral("%1 pixels between the symbol and the tip").arg(tipRow - symbolBottom - 1)));
        // The tip may cover several columns, so their mean is used. The 0.0 keeps the sum a
        // double: columns 100 and 101 give 100.5, where integers would give 100.
        const double tipX = std::accumulate(tipColumns.begin(), tipColumns.end(), 0.0) / tipColumns.size();
        QVERIFY2(qAbs(tipX - centre) <= 1.0,
                 qPrintable(QStringLiteral("tip at %1, button centre at %2").arg(tipX).arg(centre)));

        // Every row of the arrow below the tip: the darkest pixel on either side of the
        // middle carries the border, mirrored about the middle.
        for (int y = tipRow + 1; y < arrowTop + InfoPopover::arrowHeight; ++y) {
            // Each search starts beside the middle and moves only to a strictly darker pixel. The
            // middle column belongs to neither side, so one dark pixel there cannot pass for both
            // edges.
            int left = centre - 1, right = centre + 1;
            for (int x = centre - reach; x < centre; ++x)
                if (gray(x, y) < gray(left, y))
                    left = x;
            for (int x = centre + 1; x <= centre + reach; ++x)
                if (gray(x, y) < gray(right, y))
                    right = x;
            const QString row = QStringLiteral("row %1: left %2 at %3, right %4 at %5, border %6")
                                    .arg(y - tipRow).arg(gray(left, y)).arg(left - centre)
                                    .arg(gray(right, y)).arg(right - centre).arg(border);
            QVERIFY2(gray(left, y) <= inked && gray(right, y) <= inked, qPrintable(row));
            // One pixel of difference is allowed, because a button of even width has no true
            // middle column. An edge 5 columns to the left and one 6 to the right pass; 5 and 7 do
            // not.
            QVERIFY2(qAbs((centre - left) - (right - centre)) <= 1, qPrintable(row));
        }
    }

    void longExplanation_wrapsAndTheBubbleGrows() {
        Form form;
        const QString longInfo = QStringLiteral(
            "What happens when you open Tidymote from your apps menu or launcher. The tray icon "
            "offers every kind of lock whatever this is set to. ").repeated(3);
        // Both rows share a window, so the short bubble's height, measured first, is a baseline
        // under the same font and style. It is closed before the next click because it opens
        // downwards, over the row of the long one.
        InfoButton* shortButton = form.add(new SettingLabel("Short", shortInfo))->infoButton();
        InfoButton* longButton = form.add(new SettingLabel("Long", longInfo))->infoButton();
        QVERIFY(XInput::showActive(&form.window));

        QVERIFY(XInput::click(shortButton));
        QTRY_VERIFY_WITH_TIMEOUT(isOpen(shortButton), XInput::deadline);
        const int shortHeight = shortButton->popover()->height();
        QVERIFY(XInput::key("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(isClosed(shortButton), XInput::deadline);

        QVERIFY(XInput::click(longButton));
        QTRY_VERIFY_WITH_TIMEOUT(isOpen(longButton), XInput::deadline);
        InfoPopover* popover = longButton->popover();
        QLabel* text = popover->infoLabel();
        // The same 260 + 2 * 14 as for a short text: more text may add height but never width.
        QCOMPARE(popover->width(), 288);
        QCOMPARE(text->width(), 260);
        const int lineHeight = text->fontMetrics().lineSpacing();
        QVERIFY2(text->height() >= text->heightForWidth(260), "the text is cut off");
        QVERIFY2(text->height() > 5 * lineHeight, qPrintable(QString::number(text->height())));
        // More than five lines against a short text that fits on one means a growth of over four
        // line heights, so the bubble itself must have grown and not just its label.
        QVERIFY(popover->height() > shortHeight + 4 * lineHeight);
        QVERIFY(popover->contentRect().contains(text->geometry()));
    }

    void twoButtons_openTheirOwnPopovers() {
        Form form;
        InfoButton* first = form.add(new SettingLabel("First", QStringLiteral("One")))->infoButton();
        InfoButton* second = form.add(new SettingLabel("Second", QStringLiteral("Two")))->infoButton();
        QVERIFY(XInput::showActive(&form.window));

        QVERIFY(XInput::click(first));
        QTRY_VERIFY_WITH_TIMEOUT(isOpen(first), XInput::deadline);
        // The second button has not been clicked yet, so this also catches state shared between
        // buttons.
        QVERIFY(isClosed(second));
        QCOMPARE(first->popover()->infoLabel()->text(), QStringLiteral("One"));

        // A click on the other button closes the first bubble as any outside click does,
        // and opens its own.
        QVERIFY(XInput::click(second));
        QTRY_VERIFY_WITH_TIMEOUT(isClosed(first), XInput::deadline);
        QTRY_VERIFY_WITH_TIMEOUT(isOpen(second), XInput::deadline);
        QCOMPARE(second->popover()->infoLabel()->text(), QStringLiteral("Two"));
        QVERIFY(first->popover() != second->popover());
    }

    void link_opensWithTheDefaultHandler() {
        UrlCatcher catcher;
        // Links with this scheme now go to the catcher inside the test and no browser is started.
        // The handler is global to the process, so it is removed again at the end.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        Form form;
        // The ampersand in the query and the angle brackets in the title both have a meaning in
        // rich text. The title must come out escaped, and the URL must arrive unchanged.
        const QUrl url(QStringLiteral("https://example.org/help?topic=a&b=c"));
        InfoButton* button =
            form.add(new SettingLabel("Linked", shortInfo, SettingLink{"Read <more>", url}))->infoButton();
        QVERIFY(XInput::showActive(&form.window));
        QVERIFY(XInput::click(button));
        QTRY_VERIFY_WITH_TIMEOUT(isOpen(button), XInput::deadline);

        QLabel* link = button->popover()->linkLabel();
        QVERIFY(link != nullptr);
        QCOMPARE(link->text().contains(QStringLiteral("Read &lt;more&gt;")), true);
        // bottom() is the last row inside the text, so this asks for at least 7 blank rows: with
        // the text ending at row 50 the link may start at 58, leaving 51 to 57 free.
        QVERIFY(link->geometry().top() >= button->popover()->infoLabel()->geometry().bottom() + 8);
        // The first character of the link text.
        const QPoint onText = link->mapToGlobal(QPoint(link->fontMetrics().averageCharWidth(),
                                                       link->height() / 2));
        QVERIFY(XInput::click(onText));
        QTRY_COMPARE_WITH_TIMEOUT(catcher.opened, QList<QUrl>{url}, XInput::deadline);
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
};

QTEST_MAIN(TestSettingsControls)
#include "tst_settingscontrols.moc"
