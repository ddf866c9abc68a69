#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// The one observable answer to "can Tidymote block input here?". The answer always comes
// from the trust check; nothing is stored. `grantedChanged` is emitted after the new value
// is written, and only when it really changed, so views that re-read it see the new value
// and nothing re-renders for an unchanged state.
class PermissionModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool granted READ granted NOTIFY grantedChanged)

public:
    using TrustCheck = std::function<bool()>;

    // `isTrusted` defaults to the session's real trust check; tests pass their own.
    explicit PermissionModel(QObject* parent = nullptr);
    explicit PermissionModel(TrustCheck isTrusted, QObject* parent = nullptr);

    bool granted() const { return granted_; }

    // Reads the trust check again; assigns and signals only when the answer differs.
    // Also runs whenever the application becomes active.
    void refresh();

    // On GNOME, opens its settings page for the app, where the permission to block keys
    // lives. Elsewhere, or without GNOME's settings app, opens the help page on input
    // access (what each desktop can lock and how to allow it, what Tidymote never records)
    // with the desktop's default handler. Works the same whether or not the permission is
    // granted.
    static void openSystemSettings();

    // Where that page is: the installed copy when there is one, otherwise a copy of the
    // built-in page written under the user's cache folder. Empty when neither can be had.
    static QUrl settingsURL();

    // The title of every control that leads to openSystemSettings(): "Open System
    // Settings" where a settings app really opens at the permission, "Show How" where
    // the help page opens instead.
    static QString settingsActionTitle();
    static QString settingsActionTitle(bool opensSettingsApp);
    // Whether openSystemSettings() opens a settings app in this session. Today it always
    // opens the help page; a desktop whose settings app shows the permission would
    // answer yes here.
    static bool opensSettingsApp();
    // The settings app that opens at the permission; empty where there is none.
    static QString settingsApp();

signals:
    void grantedChanged(bool granted);

private:
    TrustCheck isTrusted_;
    bool granted_;
};
