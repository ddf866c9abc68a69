/*
 * Builds and runs the settings window: a row of tab buttons over a stack of pages, sized to the
 * current page. Each tab has one position in allCases, and that number doubles as its page's index
 * in the stack and its button's id in the group. The constructor creates the widgets and ends by
 * selecting the first tab. From then on a click on a tab button, or show() with a tab, goes
 * through select(), which brings page, button and title into line.
 */
#include "SettingsWindow.h"

#include "AppResources.h"
#include "GeneralSettings.h"
#include "MainMenu.h"
#include "PermissionModel.h"
#include "Symbols.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace SettingsTabs {

QString label(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general:
        return QCoreApplication::translate("SettingsTabs", "General");
    }
    return {};
}

QString symbolName(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general: return QStringLiteral("gearshape");
    }
    return {};
}

int index(SettingsTab tab) {
    for (size_t i = 0; i < allCases.size(); ++i)
        if (allCases[i] == tab)
            return int(i);
    // A tab left out of allCases would come out as 0 and so share the first tab's page and button.
    return 0;
}

} // namespace SettingsTabs

namespace {

// A toolbar button for one tab: its symbol, in the text colour of the palette of the
// moment, over its label.
class TabButton : public QToolButton {
public:
    TabButton(SettingsTab tab, QWidget* parent) : QToolButton(parent), tab_(tab) { tint(); }

protected:
    // The icon is rendered in one fixed colour, so a palette change needs a new one.
    void changeEvent(QEvent* event) override {
        QToolButton::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            tint();
    }

private:
    void tint() {
        setIcon(
            Symbols::icon(SettingsTabs::symbolName(tab_), palette().color(QPalette::WindowText)));
    }

    SettingsTab tab_;
};

QToolButton* tabButton(SettingsTab tab, QWidget* parent) {
    auto* button = new TabButton(tab, parent);
    const QString label = SettingsTabs::label(tab);
    button->setText(label);
    button->setAccessibleName(label);
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setMinimumWidth(64);
    return button;
}

} // namespace

SettingsWindowController::SettingsWindowController(PermissionModel& permission,
                                                   UpdateController& updates)
    : permission_(permission),
      window_(std::make_unique<QWidget>(nullptr, Qt::Window | Qt::CustomizeWindowHint
                                                     | Qt::WindowTitleHint
                                                     | Qt::WindowCloseButtonHint)) {
    window_->setWindowIcon(AppResources::appIcon());
    auto* column = new QVBoxLayout(window_.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The window is exactly as large as the toolbar over the selected page, and the user
    // cannot resize it.
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* toolbar = new QWidget(window_.get());
    auto* buttons = new QHBoxLayout(toolbar);
    buttons->setContentsMargins(8, 6, 8, 6);
    buttons->setSpacing(4);
    buttons->addStretch(1);
    tabButtons_ = new QButtonGroup(toolbar);
    tabButtons_->setExclusive(true);
    pages_ = new QStackedWidget(window_.get());
    for (SettingsTab tab : SettingsTabs::allCases) {
        // The leading :: picks the free function above; inside this class the plain name means the
        // member that looks a button up.
        QToolButton* button = ::tabButton(tab, toolbar);
        tabButtons_->addButton(button, SettingsTabs::index(tab));
        buttons->addWidget(button);
        switch (tab) {
        case SettingsTab::general:
            general_ = new GeneralSettingsView(*new GeneralSettingsModel(pages_), updates,
                                               permission_, pages_);
            // Pages join the stack in allCases order, which is what makes a page's index equal its
            // button's id.
            pages_->addWidget(general_);
            break;
        }
    }
    buttons->addStretch(1);
    // idClicked reports clicks and not setChecked(), so select() can check the button without
    // calling itself again.
    QObject::connect(tabButtons_, &QButtonGroup::idClicked, window_.get(),
            [this](int id) { select(SettingsTabs::allCases[size_t(id)]); });

    auto* rule = new QFrame(window_.get());
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    column->addWidget(toolbar);
    column->addWidget(rule);
    column->addWidget(pages_);

    MainMenu::install(window_.get(), MainMenu::make(QCoreApplication::applicationName()));
    // Needs the pages and buttons in place, and comes before the layout is activated so that the
    // size used for centring is the first tab's.
    select(SettingsTabs::allCases.front());

    // Lays the window out now, as it has no final size before it is shown. A 600 by 400 window in
    // a 1920 by 1040 area starting at 0, 0 then gets its top left corner at 660, 320.
    column->activate();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window_->size());
        frame.moveCenter(screen->availableGeometry().center());
        window_->move(frame.topLeft());
    }
}

// Defined here because the header merely forward-declares QWidget, and the unique_ptr needs the
// complete type to delete it.
SettingsWindowController::~SettingsWindowController() = default;

void SettingsWindowController::select(SettingsTab tab) {
    const int index = SettingsTabs::index(tab);
    pages_->setCurrentIndex(index);
    // Only the selected page counts toward the window's size.
    for (int i = 0; i < pages_->count(); ++i)
        pages_->widget(i)->setSizePolicy(i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                         i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    // The group is exclusive, so checking this button unchecks the previous one.
    tabButtons_->button(index)->setChecked(true);
    window_->setWindowTitle(SettingsTabs::label(tab));
}

SettingsTab SettingsWindowController::selectedTab() const {
    // An empty stack reports -1, which is raised to 0 to stay a valid subscript.
    return SettingsTabs::allCases[size_t(std::max(0, pages_->currentIndex()))];
}

QToolButton* SettingsWindowController::tabButton(SettingsTab tab) const {
    return qobject_cast<QToolButton*>(tabButtons_->button(SettingsTabs::index(tab)));
}

void SettingsWindowController::show(std::optional<SettingsTab> tab) {
    // Runs before the window appears, so the page does not open on an old permission state.
    permission_.refresh();
    if (tab)
        select(*tab);
    window_->show();
    window_->raise();
    window_->activateWindow();
    // The window itself takes the focus, so no control has it until the user tabs.
    window_->setFocus(Qt::OtherFocusReason);
}
