/*
 * Drives setting labels in real windows: a label with an explanation carries an info button, and
 * clicking that opens a popover with the text and perhaps a link. Input arrives as events, so a
 * click or key is followed by a check that is polled up to a deadline. Each click test builds its
 * own form, shows it active, and then reads the popover from the button, where it may be null
 * before the first opening.
 */
#include "SettingsControls.h"
#include "XInput.h"

#include <QDesktopServices>
#include <QVBoxLayout>
#include <QtTest>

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

    // A window that owns what is put in it: the layout is its child and each added label becomes
    // one too, so nothing is deleted by hand. `add` returns the label so that its button can be
    // picked in the same expression.
    struct Form {
        QWidget window;
        QVBoxLayout* layout = new QVBoxLayout(&window);
        SettingLabel* add(SettingLabel* label) {
            layout->addWidget(label);
            return label;
        }
        Form() { window.resize(420, 200); }
    };

    static bool isOpen(InfoButton* button) {
        return button->state().shown() && button->popover() != nullptr && button->popover()->isVisible();
    }
    // Not the plain opposite of isOpen: while the button's state and the popover's visibility
    // disagree both are false, so waiting for either one waits until the two agree. The popover
    // can be null before it was first opened, hence the check before isVisible.
    static bool isClosed(InfoButton* button) {
        return !button->state().shown() && (button->popover() == nullptr || !button->popover()->isVisible());
    }

private slots:
    void label_showsTheButtonOnlyWithAnExplanation_data() {
        QTest::addColumn<bool>("withInfo");
        QTest::addColumn<bool>("withLink");
        QTest::newRow("title only") << false << false;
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
        SettingLabel label(QStringLiteral("Unlock <b>by</b> itself after"), info, link);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QCOMPARE(label.titleLabel()->text(), QStringLiteral("Unlock <b>by</b> itself after"));
        QCOMPARE(label.titleLabel()->textFormat(), Qt::PlainText);
        // Without an explanation the button does not exist at all, rather than being hidden, even
        // when a link is given.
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
        InfoPopover* popover = button->popover();
        QCOMPARE(popover->linkLabel(), nullptr);
        QCOMPARE(popover->infoLabel()->text(), shortInfo);
        // The text column is 260 wide with a margin of 14 on each side, so 260 + 28 = 288.
        QCOMPARE(popover->width(), 260 + 2 * 14);
        QCOMPARE(popover->contentRect().width(), 260);
        QCOMPARE(popover->infoLabel()->geometry().left(), 14);
        // Opens below the button: its arrow's tip on the middle of the button's bottom edge.
        const QPoint bottomMiddle = button->mapToGlobal(QPoint(button->width() / 2, button->height()));
        // Polled, so the popover may still settle after it first reports itself visible.
        QTRY_COMPARE_WITH_TIMEOUT(popover->arrowTip(), bottomMiddle, XInput::deadline);
        QVERIFY(popover->screen()->availableGeometry().contains(popover->frameGeometry()));

        QVERIFY(XInput::click(button));
        QTRY_VERIFY_WITH_TIMEOUT(isClosed(button), XInput::deadline);
        // The closing click must not have reopened it a moment later.
        QTest::qWait(300);
        QVERIFY(isClosed(button));

        QVERIFY(XInput::click(button));
        QTRY_VERIFY_WITH_TIMEOUT(isOpen(button), XInput::deadline);
        QVERIFY(XInput::key("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(isClosed(button), XInput::deadline);
    }

    void longExplanation_wrapsAndTheBubbleGrows() {
        Form form;
        const QString longInfo = QStringLiteral(
            "What happens when you open Tidymote from Finder, Spotlight or Launchpad. The menu-bar "
            "icon offers every kind of lock whatever this is set to. ").repeated(3);
        InfoButton* shortButton = form.add(new SettingLabel("Short", shortInfo))->infoButton();
        InfoButton* longButton = form.add(new SettingLabel("Long", longInfo))->infoButton();
        QVERIFY(XInput::showActive(&form.window));

        // The short bubble gives the height to compare with. It is closed before the next click,
        // which then has only one thing to do: open the long one.
        QVERIFY(XInput::click(shortButton));
        QTRY_VERIFY_WITH_TIMEOUT(isOpen(shortButton), XInput::deadline);
        const int shortHeight = shortButton->popover()->height();
        QVERIFY(XInput::key("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(isClosed(shortButton), XInput::deadline);

        QVERIFY(XInput::click(longButton));
        QTRY_VERIFY_WITH_TIMEOUT(isOpen(longButton), XInput::deadline);
        InfoPopover* popover = longButton->popover();
        QLabel* text = popover->infoLabel();
        QCOMPARE(popover->width(), 288);
        QCOMPARE(text->width(), 260);
        const int lineHeight = text->fontMetrics().lineSpacing();
        QVERIFY2(text->height() >= text->heightForWidth(260), "the text is cut off");
        // Five lines is the floor that proves wrapping: with a line spacing of 17 the label has to
        // be taller than 85.
        QVERIFY2(text->height() > 5 * lineHeight, qPrintable(QString::number(text->height())));
        // Measured against the short bubble, so what the two have in common drops out and the
        // extra text has to account for more than four lines.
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
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        Form form;
        // The & has to survive being written into the link's rich text and read back, and the
        // angle brackets in the title have to show as characters.
        const QUrl url(QStringLiteral("https://example.org/help?topic=a&b=c"));
        InfoButton* button =
            form.add(new SettingLabel("Linked", shortInfo, SettingLink{"Read <more>", url}))->infoButton();
        QVERIFY(XInput::showActive(&form.window));
        QVERIFY(XInput::click(button));
        QTRY_VERIFY_WITH_TIMEOUT(isOpen(button), XInput::deadline);

        QLabel* link = button->popover()->linkLabel();
        QVERIFY(link != nullptr);
        QCOMPARE(link->text().contains(QStringLiteral("Read &lt;more&gt;")), true);
        // QRect::bottom() is the last row inside the rectangle: text in rows 14 to 33 has bottom
        // 33, so the link starts at row 41 or lower and at least seven rows stay free.
        QVERIFY(link->geometry().top() >= button->popover()->infoLabel()->geometry().bottom() + 8);
        // The first character of the link text.
        const QPoint onText = link->mapToGlobal(QPoint(link->fontMetrics().averageCharWidth(),
                                                       link->height() / 2));
        QVERIFY(XInput::click(onText));
        // Comparing the whole list shows that one click opened one page, with the address
        // unchanged.
        QTRY_COMPARE_WITH_TIMEOUT(catcher.opened, QList<QUrl>{url}, XInput::deadline);
        // The catcher is a local, so Qt must let go of it before it is destroyed.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
};

QTEST_MAIN(TestSettingsControls)
#include "tst_settingscontrols.moc"
