#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;
class QString;
class StatusNotifierHost;
class TrayIconImages;

// The app's icon in the system tray: the lock state's symbol in a colour that reads on the
// panel (TrayIconImages), a tooltip, and the status menu, whose items its owner fills.
//
// On an XEmbed tray a click opens whatever onClicked opens. A StatusNotifier host draws the
// menu itself, from a copy it reads over D-Bus: that copy is refilled whenever the host is
// about to show it and whenever refreshMenu() says its items changed. On Wayland the only
// tray is a StatusNotifier host, and Qt looks for one just once: without one yet, the icon
// is made when a panel registers one.
class TrayIcon : public QObject {
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // Makes the icon and shows it, or waits for a panel with a tray to make it then.
    void show();
    // The lock state's symbol, and the tooltip; nothing until the icon is made.
    void showState(bool locked, const QString& toolTip);
    // Refills the copy of the menu a StatusNotifier host shows; nothing on other trays.
    void refreshMenu();

    // The icon Qt shows; null until it is made.
    QSystemTrayIcon* icon() const { return icon_; }

    // A left or right click on the icon (a double click has sent its first click already).
    std::function<void()> onClicked;
    // Puts the status menu's items into `menu`.
    std::function<void(QMenu& menu)> fillMenu;
    // The icon wants its state (showState): it has just been made, or the panel behind it
    // wants another colour.
    std::function<void()> wantsState;

private:
    void make();

    QSystemTrayIcon* icon_ = nullptr;
    TrayIconImages* images_ = nullptr;
    // The menu a StatusNotifier host shows itself; null on other trays.
    std::unique_ptr<QMenu> exportedMenu_;
    // Waits for a panel with a tray where the icon has nowhere to go yet.
    StatusNotifierHost* trayWait_ = nullptr;
};
