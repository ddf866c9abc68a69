#include "TrayIcon.h"

#include "Log.h"
#include "StatusNotifierHost.h"
#include "TrayIconImages.h"

#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

#include <string>

TrayIcon::TrayIcon(QObject* parent) : QObject(parent) {}

TrayIcon::~TrayIcon() {
    // A child, but it goes before the menu it shows.
    delete icon_;
}

void TrayIcon::show() {
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))
        && !StatusNotifierHost::isRegistered()) {
        Log::debug([] { return "no StatusNotifier host: the tray icon waits for a panel with a tray"; });
        trayWait_ = new StatusNotifierHost(this);
        trayWait_->onRegistered = [this] {
            trayWait_->deleteLater();
            trayWait_ = nullptr;
            make();
        };
    } else {
        make();
    }
}

void TrayIcon::showState(bool locked, const QString& toolTip) {
    if (icon_ == nullptr)
        return;
    icon_->setIcon(images_->icon(locked));
    icon_->setToolTip(toolTip);
}

void TrayIcon::make() {
    icon_ = new QSystemTrayIcon(this);
    // Qt has just asked the same question to choose the tray.
    const bool statusNotifier = StatusNotifierHost::isRegistered();
    Log::debug([statusNotifier] {
        return std::string("tray icon for ") + (statusNotifier ? "a StatusNotifier host" : "an XEmbed tray");
    });
    images_ = new TrayIconImages(*icon_, statusNotifier);
    images_->onColorChange = [this] {
        if (wantsState)
            wantsState();
    };
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Left and right clicks alike; a double click has already sent its first click as
        // a Trigger.
        if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context) && onClicked)
            onClicked();
    });
    // An XEmbed tray gets no menu of its own: Qt would pop it up on a right click, next to
    // the one onClicked opens.
    if (statusNotifier) {
        exportedMenu_ = std::make_unique<QMenu>();
        connect(exportedMenu_.get(), &QMenu::aboutToShow, this, &TrayIcon::refreshMenu);
        if (fillMenu)
            fillMenu(*exportedMenu_);
        icon_->setContextMenu(exportedMenu_.get());
    }
    if (wantsState)
        wantsState();
    icon_->show();
}

void TrayIcon::refreshMenu() {
    if (!exportedMenu_)
        return;
    exportedMenu_->clear();
    if (fillMenu)
        fillMenu(*exportedMenu_);
}
