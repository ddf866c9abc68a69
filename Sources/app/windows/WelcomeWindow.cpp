/*
 * Shows the welcome window, which takes a new user through two steps: granting input access and
 * trying a lock. WelcomeView builds its widgets once; render() then sets what is visible, enabled
 * and written from the permission model and the presence of a system tray. It runs at the end of
 * the constructor, on the model's two change signals and each time the view is shown. The try
 * buttons pass a LockMode to the callback given at construction. WelcomeWindowController owns the
 * window around the view, centres it once and brings it to the front on request.
 */
#include "WelcomeWindow.h"

#include "AppResources.h"
#include "Appearance.h"
#include "LockTexts.h"
#include "MainMenu.h"
#include "PermissionModel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace {

// The steps panel: a faint rounded tint behind the two steps.
class StepsPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Taking the text colour at 4 percent opacity suits both themes: dark text darkens a light
        // window slightly, light text brightens a dark one. Black over pure white comes out at
        // about 245 of 255.
        QColor tint = palette().color(QPalette::WindowText);
        tint.setAlphaF(0.04f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// Makes a wrapping label for the view. Plain text format keeps characters such as < in a
// translation from being read as markup. The parent owns the label.
QLabel* text(const QString& content, int pixelSize, QFont::Weight weight, bool secondary,
             Qt::Alignment alignment, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(content);
    label->setFont(Appearance::font(pixelSize, weight));
    label->setAlignment(alignment);
    label->setWordWrap(true);
    if (secondary)
        Appearance::makeSecondary(label);
    return label;
}

} // namespace

StepBadge::StepBadge(int number, QWidget* parent) : QWidget(parent), number_(number) {
    setFixedSize(diameter, diameter);
    updateAccessibleName();
}

// render() calls this on each pass, changed or not, so an equal value returns early and causes no
// repaint. A real change also renames the badge, since a screen reader cannot see the new colour
// or mark.
void StepBadge::setDone(bool done) {
    if (done == done_)
        return;
    done_ = done;
    updateAccessibleName();
    update();
}

void StepBadge::updateAccessibleName() {
    setAccessibleName(done_ ? tr("Step %1, done").arg(number_) : tr("Step %1").arg(number_));
}

// For a done step this is a symbol's name and not text to draw: paintEvent() returns before it
// would reach drawText() with it.
QString StepBadge::face() const {
    return done_ ? QStringLiteral("checkmark") : QString::number(number_);
}

QColor StepBadge::fill() const { return done_ ? Appearance::systemGreen() : Appearance::accent(palette()); }

QFont StepBadge::numberFont() { return Appearance::font(12, QFont::DemiBold); }

qreal StepBadge::strokeWidth() {
    // A lower-case l is one bare stem of the number font: the checkmark is drawn with a
    // line as heavy, so a done step looks as bold as an open one.
    QPainterPath stem;
    // The path is measured for its width alone, so the position 0, 0 it is laid out at does not
    // matter.
    stem.addText(0, 0, numberFont(), QStringLiteral("l"));
    return stem.boundingRect().width();
}

void StepBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill());
    painter.drawEllipse(QRectF(rect()));
    if (done_) {
        // The "checkmark" symbol's polyline, in a 24-unit square, drawn 13 pixels wide.
        constexpr qreal size = 13;
        // Moves to the corner of a centred 13-pixel square first and scales second, so the offset
        // stays in pixels. The polyline's low point 9.8, 17.6 then lands about 5.3, 9.5 pixels
        // into that square.
        painter.translate((width() - size) / 2, (height() - size) / 2);
        painter.scale(size / 24, size / 24);
        // The scale shrinks the pen as well, so its width is multiplied by the inverse. A stem 1.5
        // pixels wide becomes about 2.77 units here, which the scale of 13/24 turns back into 1.5
        // pixels.
        painter.setPen(QPen(Qt::white, strokeWidth() * 24 / size, Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF{{4.8, 12.6}, {9.8, 17.6}, {19.2, 6.6}});
        return;
    }
    painter.setPen(Qt::white);
    painter.setFont(numberFont());
    painter.drawText(rect(), Qt::AlignCenter, face());
}

// The permission model is held by reference and must outlive the view. An empty onTry is accepted:
// the try buttons then do nothing.
WelcomeView::WelcomeView(PermissionModel& permission, std::function<void(LockMode)> onTry,
                         QWidget* parent)
    : QWidget(parent), permission_(permission), onTry_(std::move(onTry)) {
    auto* root = new QVBoxLayout(this);
    root->setSpacing(18);
    root->setContentsMargins(32, 34, 32, 26);

    auto* icon = new QLabel(this);
    // The pixmap is requested for the screen's pixel ratio, and scaled contents fit whatever size
    // arrives into the fixed 72 by 72 label.
    icon->setPixmap(AppResources::appIconPixmap(72, devicePixelRatioF()));
    icon->setFixedSize(72, 72);
    icon->setScaledContents(true);
    root->addWidget(icon, 0, Qt::AlignHCenter);

    auto* header = new QVBoxLayout;
    header->setSpacing(6);
    header->addWidget(
        text(tr("Welcome to Tidymote"), 22, QFont::DemiBold, false, Qt::AlignHCenter, this));
    header->addWidget(text(tr("Lock the keyboard, the trackpad or the whole screen while you wipe "
                              "them, then unlock with a click or a press and hold."),
                           13, QFont::Normal, true, Qt::AlignHCenter, this));
    root->addLayout(header);

    auto* panel = new StepsPanel(this);
    auto* steps = new QVBoxLayout(panel);
    steps->setSpacing(12);
    steps->setContentsMargins(16, 16, 16, 16);

    // Groups the settings button and the extension row in one widget, so that render() can hide
    // both together. It reaches this widget as the button's parent, so the button has to stay a
    // direct child.
    auto* allowActions = new QWidget(panel);
    auto* allowColumn = new QVBoxLayout(allowActions);
    allowColumn->setContentsMargins(0, 0, 0, 0);
    allowColumn->setSpacing(8);
    auto* allowRow = new QHBoxLayout;
    openSettings_ = new QPushButton(PermissionModel::settingsActionTitle(), allowActions);
    allowRow->addWidget(openSettings_);
    allowRow->addStretch(1);
    allowColumn->addLayout(allowRow);
    connect(openSettings_, &QPushButton::clicked, this, [] { PermissionModel::openSystemSettings(); });
    // On GNOME, the keyboard alone locks through an extension of the shell: its state, and
    // the way to the help on turning it on while it is not.
    extensionRow_ = new QWidget(allowActions);
    auto* extensionColumn = new QVBoxLayout(extensionRow_);
    extensionColumn->setContentsMargins(0, 0, 0, 0);
    extensionColumn->setSpacing(6);
    // Starts empty; render() fills in the text for the current extension state.
    extensionState_ = text(QString(), 12, QFont::Normal, true, Qt::AlignLeft, extensionRow_);
    extensionColumn->addWidget(extensionState_);
    auto* extensionButtons = new QHBoxLayout;
    extensionHelp_ = new QPushButton(PermissionModel::shellExtensionActionTitle(), extensionRow_);
    extensionButtons->addWidget(extensionHelp_);
    extensionButtons->addStretch(1);
    extensionColumn->addLayout(extensionButtons);
    connect(extensionHelp_, &QPushButton::clicked, this, [] { PermissionModel::openKeyboardAloneHelp(); });
    allowColumn->addWidget(extensionRow_);
    badge1_ = new StepBadge(1, panel);
    steps->addWidget(step(badge1_, tr("Allow input access"),
                          tr("Your desktop decides whether an app may block keys and clicks. "
                             "Tidymote never records what you type."),
                          allowActions));

    // Both try buttons sit in this one widget because disabling a parent disables its children:
    // render() switches the row and not each button.
    tryRow_ = new QWidget(panel);
    auto* tryRow = new QHBoxLayout(tryRow_);
    tryRow->setContentsMargins(0, 0, 0, 0);
    tryRow->setSpacing(8);
    lockKeyboard_ = new QPushButton(LockTexts::title(LockMode::keyboard), tryRow_);
    cleanScreen_ = new QPushButton(LockTexts::title(LockMode::screen), tryRow_);
    tryRow->addWidget(lockKeyboard_, 0, Qt::AlignVCenter);
    tryRow->addWidget(cleanScreen_, 0, Qt::AlignVCenter);
    tryRow->addStretch(1);
    connect(lockKeyboard_, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, hence the check.
        if (onTry_)
            onTry_(LockMode::keyboard);
    });
    connect(cleanScreen_, &QPushButton::clicked, this, [this] {
        if (onTry_)
            onTry_(LockMode::screen);
    });
    badge2_ = new StepBadge(2, panel);
    steps->addWidget(step(badge2_, tr("Try a lock"),
                          tr("Each lock ends by itself after a couple of minutes, so you are "
                             "never stuck."),
                          tryRow_));
    root->addWidget(panel);

    footer_ = text(QString(), 11, QFont::Normal, true, Qt::AlignHCenter, this);
    root->addWidget(footer_);

    // Either signal leads to the same full render, so the order in which permission and extension
    // change does not matter.
    connect(&permission_, &PermissionModel::grantedChanged, this, &WelcomeView::render);
    connect(&permission_, &PermissionModel::shellExtensionChanged, this, &WelcomeView::render);
    // The signals report changes only, so the starting state has to be drawn here.
    render();
}

// Puts a badge beside a column of title, detail and actions, and returns the row. The badge must
// already have the panel as its parent: the row takes that parent first, and adding the badge to
// the layout then moves it into the row. The actions widget is moved into the row in the same way.
QWidget* WelcomeView::step(StepBadge* badge, const QString& title, const QString& detail,
                           QWidget* actions) {
    auto* row = new QWidget(badge->parentWidget());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(badge, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(text(title, 13, QFont::DemiBold, false, Qt::AlignLeft, row));
    column->addWidget(text(detail, 12, QFont::Normal, true, Qt::AlignLeft, row));
    actions->setParent(row);
    // These are the widget's own margins, which add to the zero margins of its layout and set the
    // actions 4 pixels further from the detail text.
    actions->setContentsMargins(0, 4, 0, 0);
    column->addWidget(actions);
    layout->addLayout(column, 1);
    return row;
}

void WelcomeView::showEvent(QShowEvent* event) {
    // A tray may have come or gone since the view was built.
    render();
    QWidget::showEvent(event);
}

QString WelcomeView::footerText(bool trayAvailable) {
    if (trayAvailable)
        return tr("Tidymote lives in the system tray. Click its keyboard icon any time for "
                  "every kind of lock and for Settings.");
    // Stock GNOME has no tray: the desktop file's actions show on the app's icon there.
    return tr("This desktop has no system tray: right-click Tidymote in your apps overview "
              "for every kind of lock and for Settings, or open tidymote://settings.");
}

// Brings every changing part in line with the current state and can run any number of times. With
// access granted and the extension enabled, the settings button and the help button hide while the
// state text stays. With access granted and the extension not applicable, the whole actions widget
// goes. The second badge is not touched.
void WelcomeView::render() {
    const bool granted = permission_.granted();
    badge1_->setDone(granted);
    openSettings_->setVisible(!granted);
    const ShellExtensionState extension = permission_.shellExtension();
    const bool extensionShown = extension != ShellExtensionState::notApplicable;
    extensionRow_->setVisible(extensionShown);
    extensionState_->setText(PermissionModel::shellExtensionText(extension));
    // In the notApplicable state this asks for the button to be visible, but it stays unseen
    // because the row around it is hidden.
    extensionHelp_->setVisible(extension != ShellExtensionState::enabled);
    // The step's actions take no room once nothing in them shows.
    openSettings_->parentWidget()->setVisible(!granted || extensionShown);
    tryRow_->setEnabled(granted);
    footer_->setText(footerText(QSystemTrayIcon::isSystemTrayAvailable()));
    // Comes last, since the texts and hidden widgets set above change the height the view needs.
    Appearance::fitToContent(this, contentWidth);
}

// The view is created with window_ as its parent, so window_ has to be declared ahead of view_:
// members are initialised in declaration order. The window deletes the view with itself. The
// window flags ask for a title and a close button, with no minimise or maximise button.
WelcomeWindowController::WelcomeWindowController(PermissionModel& permission,
                                                 std::function<void(LockMode)> onTry)
    : window_(std::make_unique<QWidget>(nullptr, Qt::Window | Qt::CustomizeWindowHint
                                                     | Qt::WindowTitleHint
                                                     | Qt::WindowCloseButtonHint)),
      view_(new WelcomeView(permission, std::move(onTry), window_.get())) {
    window_->setWindowTitle(QCoreApplication::applicationName());
    window_->setWindowIcon(AppResources::appIcon());
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // The window is exactly as large as the view, and follows it when it re-renders.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    MainMenu::install(window_.get(), MainMenu::make(QCoreApplication::applicationName()));

    // Forces the layout now, so that window_->size() is the real size when the frame is centred.
    // show() does not centre again, so a window the user has moved is not pulled back to the
    // middle.
    layout->activate();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window_->size());
        frame.moveCenter(screen->availableGeometry().center());
        window_->move(frame.topLeft());
    }
}

WelcomeWindowController::~WelcomeWindowController() = default;

// Showing a hidden window triggers the view's showEvent() and with it a fresh render. For a window
// already visible, the raise and activate calls do the work.
void WelcomeWindowController::show() {
    window_->show();
    window_->raise();
    window_->activateWindow();
    // The window itself holds the focus, so no button shows a focus ring until the user
    // tabs to one.
    window_->setFocus(Qt::OtherFocusReason);
}
