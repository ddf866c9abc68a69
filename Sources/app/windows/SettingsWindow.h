#pragma once

#include <QString>

#include <array>
#include <memory>
#include <optional>

class GeneralSettingsView;
class PermissionModel;
class QButtonGroup;
class QStackedWidget;
class QToolButton;
class QWidget;
class UpdateController;

// The settings window's tabs, in the order of their toolbar buttons.
enum class SettingsTab { general };

namespace SettingsTabs {
inline constexpr std::array<SettingsTab, 1> allCases{SettingsTab::general};
QString label(SettingsTab tab);
QString symbolName(SettingsTab tab);
// Its position among allCases, which is also its page's and toolbar button's.
int index(SettingsTab tab);
} // namespace SettingsTabs

// The settings window: a toolbar with a button per tab over the selected tab's page, as
// large as that page. Built once and centred once; closing only hides it, so it comes
// back as and where it was left.
class SettingsWindowController {
public:
    SettingsWindowController(PermissionModel& permission, UpdateController& updates);
    ~SettingsWindowController();

    // Refreshes the permission flag, selects `tab` when one is given (otherwise the
    // selection stays; a new window shows the first tab), and brings the window to the
    // front with no control focused.
    void show(std::optional<SettingsTab> tab = std::nullopt);

    QWidget* window() const { return window_.get(); }
    SettingsTab selectedTab() const;
    QToolButton* tabButton(SettingsTab tab) const;
    GeneralSettingsView* generalView() const { return general_; }

private:
    void select(SettingsTab tab);

    PermissionModel& permission_;
    std::unique_ptr<QWidget> window_;
    QStackedWidget* pages_ = nullptr;
    QButtonGroup* tabButtons_ = nullptr;
    GeneralSettingsView* general_ = nullptr;
};
