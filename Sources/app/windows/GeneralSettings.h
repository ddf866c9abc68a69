#pragma once

#include "LockSession.h"
#include "TrustCheck.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AlertBox;
class PermissionModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QMessageBox;
class QPushButton;
class SettingLabel;
class UpdateController;

// The General tab's two lock settings, held nowhere but in the settings store: each read
// goes to AppSettings, each write to the user defaults. `changed` follows every write, and
// every change someone else makes to the file. Values are not checked: the pickers offer
// only valid ones.
class GeneralSettingsModel : public QObject {
    Q_OBJECT
public:
    explicit GeneralSettingsModel(QObject* parent = nullptr);

    LockMode openMode() const;
    void setOpenMode(LockMode mode);
    int lockLength() const;
    void setLockLength(int seconds);

signals:
    void changed();
};

// A two-way link between a control and one property of a model: reading it reads the
// property, writing it runs the property's own setter.
template <typename Value>
struct Binding {
    std::function<Value()> get;
    std::function<void(Value)> set;
};

// The binding of `object`'s property with that getter and setter. The object must
// outlive the binding.
template <typename Object, typename Value, typename Argument>
Binding<Value> binding(Object& object, Value (Object::*getter)() const,
                       void (Object::*setter)(Argument)) {
    Object* target = &object;
    return {[target, getter] { return (target->*getter)(); },
            [target, setter](Value value) { (target->*setter)(value); }};
}

// "1.4 (27)" for version 1.4, build 27; "dev (27)" without a version; "1.4" without a
// build; "dev" with neither. An empty text counts as missing.
QString versionString(const std::optional<QString>& shortVersion,
                      const std::optional<QString>& build);
// This build's: the version and build number compiled in from CMake.
QString versionString();

// The General tab: the opening lock and the lock length; whether input can be blocked,
// with the way to find out more; automatic update checks, the version and a manual
// check. 460 wide and exactly as tall as its rows. Re-renders whenever any of its three
// models announces a change, and each time it is shown. A choice the settings file could
// not take is said so in an alert over the window, and the control shows what is stored.
class GeneralSettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int contentWidth = 460;

    GeneralSettingsView(GeneralSettingsModel& settings, UpdateController& updates,
                        PermissionModel& permission, QWidget* parent = nullptr);

    QComboBox* openModePicker() const { return openMode_; }
    QComboBox* lockLengthPicker() const { return lockLength_; }
    SettingLabel* openModeLabel() const { return openModeLabel_; }
    SettingLabel* lockLengthLabel() const { return lockLengthLabel_; }
    SettingLabel* accessibilityLabel() const { return accessibilityLabel_; }
    // The symbol in front of "Input access": its name, as drawn now.
    QString accessibilitySymbol() const { return accessibilitySymbol_; }
    QLabel* allowedLabel() const { return allowed_; }
    QPushButton* openSystemSettingsButton() const { return openSettings_; }
    // The row of Tidymote's GNOME Shell extension, shown on GNOME on Wayland only: its state,
    // and the way to the help on turning it on while it is not.
    QWidget* shellExtensionRow() const { return extensionRow_; }
    QLabel* shellExtensionState() const { return extensionState_; }
    QPushButton* shellExtensionHelpButton() const { return extensionHelp_; }
    QCheckBox* automaticChecksToggle() const { return automaticChecks_; }
    QLabel* versionLabel() const { return version_; }
    QPushButton* checkForUpdatesButton() const { return checkForUpdates_; }
    // While open: why the user's last choice could not be stored.
    QMessageBox* writeFailureAlert() const;

    // The extension row's explanation, and how it says each state in a word or two.
    static QString shellExtensionInfo();
    static QString shellExtensionStateText(ShellExtensionState state);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    // Runs a write the user asked for, and tells them when it did not happen.
    void store(const std::function<void()>& write);
    void showWriteFailure(const QString& reason);

    PermissionModel& permission_;
    Binding<LockMode> openModeBinding_;
    Binding<int> lockLengthBinding_;
    Binding<bool> automaticChecksBinding_;

    QComboBox* openMode_;
    QComboBox* lockLength_;
    SettingLabel* openModeLabel_;
    SettingLabel* lockLengthLabel_;
    SettingLabel* accessibilityLabel_;
    QLabel* accessibilityStatus_;
    QString accessibilitySymbol_;
    QLabel* allowed_;
    QPushButton* openSettings_;
    QWidget* extensionRow_;
    QLabel* extensionState_;
    QPushButton* extensionHelp_;
    QCheckBox* automaticChecks_;
    QLabel* version_;
    QPushButton* checkForUpdates_;
    QPointer<AlertBox> writeFailure_;
};
