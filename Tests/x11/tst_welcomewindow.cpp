/*
 * Drives the welcome window with real pointer and key input and checks the result through its
 * widgets. Each test gets a fresh permission model and window controller. Both call back into the
 * fixture: the model reads a flag that tests flip, and the controller appends each requested lock
 * mode to a list. A flipped flag has no effect until the model looks again, either on a direct
 * refresh or when the application becomes active. Input and window changes arrive through the X
 * server, so their effects are polled up to a deadline.
 */
#include "Appearance.h"
#include "ButtonRoom.h"
#include "PermissionModel.h"
#include "WelcomeWindow.h"
#include "XInput.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Stands in as the desktop's URL handler and records each URL it is given. QDesktopServices
// invokes the handler by method name, so open() has to stay a slot of a Q_OBJECT class.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

// The welcome window on a real X server: what it shows in either permission state, how it
// follows the permission while open, and the window's life (centred once, hidden on
// close, back where it was left).
class TestWelcomeWindow : public QObject {
    Q_OBJECT

    bool trusted_ = false;
    // Declared before welcome_, which is built on a reference to it, so that default destruction
    // also removes the controller first.
    std::unique_ptr<PermissionModel> permission_;
    QList<LockMode> tried_;
    std::unique_ptr<WelcomeWindowController> welcome_;

    // Usable only between init() and cleanup(), while welcome_ holds a controller.
    WelcomeView* view() const { return welcome_->view(); }

    // Every wrapped text keeps all its lines.
    static void verifyNothingCutOff(QWidget* root) {
        for (QLabel* label : root->findChildren<QLabel*>()) {
            // isVisibleTo() asks whether the label would show along with root, so texts hidden in
            // the current permission state are skipped. Without word wrap a label has no height
            // that depends on its width.
            if (!label->isVisibleTo(root) || !label->wordWrap())
                continue;
            QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                     qPrintable(label->text()));
        }
    }

    // How bold a badge's white mark is: the typical width of its strokes, drawn at four
    // times the resolution. Each white pixel's distance to the fill around it, taken
    // where it peaks across a stroke (the stroke's middle line), is half the width there;
    // the median of those ignores the wider spots where strokes meet.
    static double strokeWeight(StepBadge* badge) {
        constexpr int scale = 4;
        QImage image(QSize(StepBadge::diameter, StepBadge::diameter) * scale, QImage::Format_ARGB32);
        // With the ratio set, the badge paints in its usual coordinates but covers the whole
        // enlarged image. width() and height() below still count image pixels.
        image.setDevicePixelRatio(scale);
        image.fill(Qt::black);
        badge->render(&image, QPoint(), QRegion(), {});  // the badge alone, on black
        const int width = image.width(), height = image.height();
        // Judging by the weakest channel keeps a bright fill from passing as white: the done
        // badge's 52, 199, 89 gives 52, well under 160. Points outside the image count as fill, so
        // a stroke touching the edge ends there.
        const auto white = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= width || y >= height)
                return false;
            const QColor c = image.pixelColor(x, y);
            return std::min({c.red(), c.green(), c.blue()}) >= 160;
        };
        // Six badge pixels, or 24 image pixels. This bounds the search around each white pixel,
        // and a depth beyond it is recorded as 24.
        constexpr int reach = 6 * scale;
        std::vector<double> depth(size_t(width * height), 0.0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (!white(x, y))
                    continue;
                // Distances stay squared during the search, so the root is taken once per white
                // pixel.
                int nearest = reach * reach;
                for (int dy = -reach; dy <= reach; ++dy)
                    for (int dx = -reach; dx <= reach; ++dx)
                        if (dx * dx + dy * dy < nearest && !white(x + dx, y + dy))
                            nearest = dx * dx + dy * dy;
                depth[size_t(y * width + x)] = std::sqrt(double(nearest));
            }
        }
        std::vector<double> middles;
        // The outermost rows and columns are left out so that the 3 by 3 neighbourhood never reads
        // outside depth.
        for (int y = 1; y + 1 < height; ++y) {
            for (int x = 1; x + 1 < width; ++x) {
                const double here = depth[size_t(y * width + x)];
                bool peak = here > 0;
                // Equal neighbours still count as a peak. A stroke with an even number of pixels
                // has two middle lines of the same depth, and a strict comparison would drop both.
                for (int dy = -1; dy <= 1 && peak; ++dy)
                    for (int dx = -1; dx <= 1 && peak; ++dx)
                        peak = depth[size_t((y + dy) * width + x + dx)] <= here;
                if (peak)
                    middles.push_back(here);
            }
        }
        if (middles.empty())
            return 0;
        std::nth_element(middles.begin(), middles.begin() + middles.size() / 2, middles.end());
        // Doubling turns half the width into the whole, and dividing by scale returns to badge
        // pixels. A straight stroke 8 image pixels wide peaks at depth 4, which gives 2 * 4 / 4 =
        // 2.
        return 2 * middles[middles.size() / 2] / scale;
    }

    // A failed check returns from this helper only; the calling test carries on, though it is
    // already marked as failed.
    void verifyStepOneOpen() {
        QCOMPARE(view()->badge(1)->face(), QStringLiteral("1"));
        QCOMPARE(view()->badge(1)->fill(), view()->palette().color(QPalette::Highlight));
        QVERIFY(view()->openSystemSettingsButton()->isVisible());
        QVERIFY(view()->lockKeyboardButton()->isVisible());
        QVERIFY(view()->cleanScreenButton()->isVisible());
        QVERIFY(!view()->lockKeyboardButton()->isEnabled());
        QVERIFY(!view()->cleanScreenButton()->isEnabled());
    }
    void verifyStepOneDone() {
        QCOMPARE(view()->badge(1)->face(), QStringLiteral("checkmark"));
        QCOMPARE(view()->badge(1)->fill(), QColor(52, 199, 89));
        QVERIFY(!view()->openSystemSettingsButton()->isVisible());
        QVERIFY(view()->lockKeyboardButton()->isEnabled());
        QVERIFY(view()->cleanScreenButton()->isEnabled());
    }

    // Switches to another application and back, as the user does after changing the
    // session; the model looks again when the app becomes active.
    void comeBackWith(bool trusted, XInput::OtherApplication& other) {
        // The other application must be active before the flag changes, so that the click back is
        // a real activation and the model looks again with the new answer already in place.
        QVERIFY(other.activate());
        trusted_ = trusted;
        QVERIFY(XInput::click(view()->badge(2)->mapToGlobal(QPoint(-20, 0))));
        // An active application does not yet mean a redrawn view, so callers go on to poll the
        // badge.
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::applicationState(), Qt::ApplicationActive,
                                  XInput::deadline);
    }

private slots:
    void initTestCase() { Appearance::installStyle(); }  // as the app does at launch
    void init() {
        trusted_ = false;
        tried_.clear();
        // The lambda reads trusted_ at each call, so a test changes the answer by setting the
        // member, without rebuilding the model.
        permission_ = std::make_unique<PermissionModel>([this] { return trusted_; });
        welcome_ = std::make_unique<WelcomeWindowController>(
            *permission_, [this](LockMode mode) { tried_.append(mode); });
    }
    void cleanup() {
        welcome_.reset();
        permission_.reset();
    }

    void firstShow_withoutPermission_leadsToStepOne() {
        welcome_->show();
        QVERIFY(QTest::qWaitForWindowActive(welcome_->window(), XInput::deadline));
        QCOMPARE(view()->width(), 440);
        QCOMPARE(welcome_->window()->width(), 440);
        verifyStepOneOpen();
        QCOMPARE(view()->badge(2)->face(), QStringLiteral("2"));
        verifyNothingCutOff(view());
        verifyRoomyButtons(welcome_->window());
        QCOMPARE(view()->openSystemSettingsButton()->text(), QStringLiteral("Show How"));
        QStringList texts;
        for (const QLabel* label : view()->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains(QStringLiteral(
            "Tidymote lives in the system tray. Click its keyboard icon any time for every kind "
            "of lock and for Settings.")));

        // Centred on the primary screen when built.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // geometry() leaves out the window frame. If the frame is centred and has a 30 pixel title
        // bar and no other borders, this centre sits 15 pixels low, hence the wider vertical
        // tolerance.
        const QPoint offset = welcome_->window()->geometry().center() - area.center();
        QVERIFY2(qAbs(offset.x()) <= 20 && qAbs(offset.y()) <= 40,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
        // No control holds the focus.
        QVERIFY(QApplication::focusWidget() == nullptr || QApplication::focusWidget() == welcome_->window());
        XInput::screenshot(QStringLiteral("welcome-not-allowed"), welcome_->window());

        // Disabled buttons start nothing.
        QVERIFY(XInput::click(view()->lockKeyboardButton()));
        // There is no event to wait for when nothing should happen, so a wrongly delivered request
        // gets a fixed time to show up.
        QTest::qWait(200);
        QCOMPARE(tried_, QList<LockMode>{});
    }

    void permissionChange_rerendersWithoutReopening() {
        XInput::OtherApplication other;
        welcome_->show();
        QVERIFY(QTest::qWaitForWindowActive(welcome_->window(), XInput::deadline));
        const int heightBefore = welcome_->window()->height();
        QWidget* const window = welcome_->window();

        comeBackWith(true, other);
        QTRY_VERIFY_WITH_TIMEOUT(view()->badge(1)->isDone(), XInput::deadline);
        verifyStepOneDone();
        QCOMPARE(view()->badge(2)->face(), QStringLiteral("2"));
        QCOMPARE(welcome_->window(), window);
        QTRY_VERIFY_WITH_TIMEOUT(welcome_->window()->height() < heightBefore, XInput::deadline);
        QCOMPARE(welcome_->window()->width(), 440);
        verifyNothingCutOff(view());
        XInput::screenshot(QStringLiteral("welcome-allowed"), welcome_->window());

        comeBackWith(false, other);
        QTRY_VERIFY_WITH_TIMEOUT(!view()->badge(1)->isDone(), XInput::deadline);
        verifyStepOneOpen();
        // The height must return to exactly its first value, so a layout that only ever shrinks or
        // gains a few pixels per change fails here.
        QTRY_COMPARE_WITH_TIMEOUT(welcome_->window()->height(), heightBefore, XInput::deadline);
    }

    void doneBadge_isAsBoldAsTheNumbers() {
        StepBadge one(1), two(2), done(1);
        done.setDone(true);
        const double check = strokeWeight(&done);
        for (StepBadge* number : {&one, &two}) {
            const double glyph = strokeWeight(number);
            // Along a straight stroke, one image pixel more depth adds 2 * 1 / 4 = 0.5 to the
            // measured weight, so a tolerance of 0.4 already rejects that step.
            QVERIFY2(qAbs(check - glyph) <= 0.4,
                     qPrintable(QStringLiteral("checkmark %1 px, number %2 %3 px")
                                    .arg(check).arg(number->face()).arg(glyph)));
        }
    }

    void tryButtons_askForTheirOwnMode() {
        trusted_ = true;
        // Refreshing by hand makes the model take up the flag before the window shows, so no
        // switch between applications is needed.
        permission_->refresh();
        welcome_->show();
        QVERIFY(QTest::qWaitForWindowActive(welcome_->window(), XInput::deadline));
        QVERIFY(XInput::click(view()->lockKeyboardButton()));
        QTRY_COMPARE_WITH_TIMEOUT(tried_, QList<LockMode>{LockMode::keyboard}, XInput::deadline);
        QVERIFY(XInput::click(view()->cleanScreenButton()));
        // Comparing the whole list also catches a click that reports twice or reports the other
        // button's mode. The extra parentheses keep the comma inside the braces from splitting the
        // macro's arguments.
        QTRY_COMPARE_WITH_TIMEOUT(tried_, (QList<LockMode>{LockMode::keyboard, LockMode::screen}),
                                  XInput::deadline);
        // Trying a lock does not tick step 2.
        QCOMPARE(view()->badge(2)->face(), QStringLiteral("2"));
    }

    void openSystemSettings_opensTheHelpPage() {
        UrlCatcher catcher;
        // The handler applies to the whole process and to every file URL, so it is removed again
        // at the end, before catcher goes out of scope.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        welcome_->show();
        QVERIFY(QTest::qWaitForWindowActive(welcome_->window(), XInput::deadline));
        QVERIFY(XInput::click(view()->openSystemSettingsButton()));
        QTRY_COMPARE_WITH_TIMEOUT(catcher.opened.size(), 1, XInput::deadline);
        QVERIFY(catcher.opened.first().toLocalFile().endsWith(QStringLiteral("input-access.html")));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    void closedWindow_comesBackWhereItWasLeft() {
        welcome_->show();
        QWidget* const window = welcome_->window();
        QVERIFY(QTest::qWaitForWindowActive(window, XInput::deadline));
        const std::optional<QPoint> settled = XInput::moveWindow(window, QPoint(200, 150));
        QVERIFY(settled);
        // The later comparison uses the position the window really took, which need not be the
        // requested 200, 150.
        const QPoint left = *settled;

        // Click into the window so it surely has the keyboard.
        QVERIFY(XInput::click(view()->badge(2)->mapToGlobal(QPoint(-20, 0))));
        QTRY_VERIFY_WITH_TIMEOUT(window->isActiveWindow(), XInput::deadline);
        QVERIFY(XInput::key("ctrl+w"));
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), XInput::deadline);

        welcome_->show();
        // Showing again must reuse the same window object; a rebuilt one would be centred afresh.
        QCOMPARE(welcome_->window(), window);
        QVERIFY(QTest::qWaitForWindowActive(window, XInput::deadline));
        QTest::qWait(300); // a late re-centring would show by now
        QCOMPARE(window->frameGeometry().topLeft(), left);
    }
};

// Supplies main() and runs the private slots as tests, with init() and cleanup() around each. The
// moc include after it is needed because both Q_OBJECT classes are defined in this source file.
QTEST_MAIN(TestWelcomeWindow)
#include "tst_welcomewindow.moc"
