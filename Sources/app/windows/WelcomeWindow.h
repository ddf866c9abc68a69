#pragma once

#include "LockSession.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class PermissionModel;
class QLabel;
class QPushButton;

// The round number badge in front of a welcome step: the number on the accent colour
// while the step is open, a checkmark on green once it is done.
class StepBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr int diameter = 22;

    explicit StepBadge(int number, QWidget* parent = nullptr);
    void setDone(bool done);
    bool isDone() const { return done_; }
    // What the badge shows: the number, or "checkmark".
    QString face() const;
    QColor fill() const;
    // The number's font, and the weight of the line the checkmark is drawn with.
    static QFont numberFont();
    static qreal strokeWidth();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // "Step 1", or "Step 1, done".
    void updateAccessibleName();

    int number_;
    bool done_ = false;
};

// The getting-started view: the app icon, a title and subtitle, two numbered steps (allow
// input access; try a lock) and a footer. Everything that changes follows the permission
// model, re-rendered when it announces a change.
class WelcomeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int contentWidth = 440;

    WelcomeView(PermissionModel& permission, std::function<void(LockMode)> onTry,
                QWidget* parent = nullptr);

    StepBadge* badge(int step) const { return step == 1 ? badge1_ : badge2_; }
    QPushButton* openSystemSettingsButton() const { return openSettings_; }
    // Step 1's line on Tidymote's GNOME Shell extension, on GNOME on Wayland only.
    QWidget* shellExtensionRow() const { return extensionRow_; }
    QLabel* shellExtensionState() const { return extensionState_; }
    QPushButton* shellExtensionHelpButton() const { return extensionHelp_; }
    QPushButton* lockKeyboardButton() const { return lockKeyboard_; }
    QPushButton* cleanScreenButton() const { return cleanScreen_; }
    QWidget* tryRow() const { return tryRow_; }
    QLabel* footer() const { return footer_; }
    // Where to find the locks and Settings: the tray icon, or without a tray, the app's
    // icon in the desktop's overview and the settings link.
    static QString footerText(bool trayAvailable);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    QWidget* step(StepBadge* badge, const QString& title, const QString& detail,
                  QWidget* actions);

    PermissionModel& permission_;
    std::function<void(LockMode)> onTry_;
    StepBadge* badge1_ = nullptr;
    StepBadge* badge2_ = nullptr;
    QPushButton* openSettings_ = nullptr;
    QWidget* extensionRow_ = nullptr;
    QLabel* extensionState_ = nullptr;
    QPushButton* extensionHelp_ = nullptr;
    QPushButton* lockKeyboard_ = nullptr;
    QPushButton* cleanScreen_ = nullptr;
    QWidget* tryRow_ = nullptr;
    QLabel* footer_ = nullptr;
};

// Owns the welcome window: built once, centred once, hidden (not destroyed) when closed.
// `onTry` asks for a lock in the given mode; the view itself never starts one.
class WelcomeWindowController {
public:
    WelcomeWindowController(PermissionModel& permission, std::function<void(LockMode)> onTry);
    ~WelcomeWindowController();

    // Brings the window to the front with no control focused.
    void show();
    QWidget* window() const { return window_.get(); }
    WelcomeView* view() const { return view_; }

private:
    std::unique_ptr<QWidget> window_;
    WelcomeView* view_;
};
