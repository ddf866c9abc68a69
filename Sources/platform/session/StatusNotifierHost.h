#pragma once

#include <QObject>

#include <functional>

// The StatusNotifier tray of a session: a watcher on the session bus
// (org.kde.StatusNotifierWatcher) with which panels register as hosts and apps their
// items. Qt puts a tray icon there only if a host is registered when the process makes
// its first tray icon; it asks once and keeps the answer. A Wayland session has no other
// tray, so an icon made before a panel registers never shows, even once one has.
class StatusNotifierHost : public QObject {
    Q_OBJECT

public:
    // Whether a watcher with a registered host is on the session bus now: Qt's question,
    // asked as Qt asks it, waiting for the answer (up to two seconds for each of the two
    // calls).
    static bool isRegistered();

    // Watches the bus until a host is registered, then calls onRegistered once; asks
    // without waiting.
    explicit StatusNotifierHost(QObject* parent = nullptr);

    std::function<void()> onRegistered;

private slots:
    void check();

private:
    bool reported_ = false;
};
