#pragma once

#include "TrustCheck.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// The one observable answer to "can Tidymote block input here?". The answer always comes
// from the trust check; nothing is stored. `grantedChanged` is emitted after the new value
// is written, and only when it really changed, so views that re-read it see the new value
// and nothing re-renders for an unchanged state.
//
// On GNOME on Wayland it also says what the shell says of Tidymote's extension, through
// which the keyboard alone is locked there, with the same rule: `shellExtensionChanged`
// only for a real change.
class PermissionModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool granted READ granted NOTIFY grantedChanged)

public:
    using TrustCheck = std::function<bool()>;
    using ExtensionCheck = std::function<ShellExtensionState()>;

    // `isTrusted` and `extension` default to the session's real checks; tests pass their own.
    explicit PermissionModel(QObject* parent = nullptr);
    explicit PermissionModel(TrustCheck isTrusted, QObject* parent = nullptr,
                             ExtensionCheck extension = shellExtensionState);

    bool granted() const { return granted_; }
    ShellExtensionState shellExtension() const { return shellExtension_; }

    // What the settings and the welcome window say of the extension's state, and the
    // title of the control beside it that opens the help on turning it on.
    static QString shellExtensionText(ShellExtensionState state);
    static QString shellExtensionActionTitle();

    // Reads the checks again; assigns and signals only when an answer differs. Also runs
    // whenever the application becomes active.
    void refresh();

    // Opens the help page at its section on locking the keyboard alone on GNOME: how to
    // turn on Tidymote's GNOME Shell extension.
    static void openKeyboardAloneHelp();

    // On GNOME, opens its settings page for the app, where the permission to block keys
    // lives. Elsewhere, or without GNOME's settings app, opens the help page on input
    // access (what each desktop can lock and how to allow it, what Tidymote never records)
    // with the desktop's default handler. Works the same whether or not the permission is
    // granted.
    static void openSystemSettings();

    // Where that page is, in the language the app speaks (English where it has none): the
    // installed copy when there is one, otherwise a copy of the built-in page written under
    // the user's cache folder. Empty when neither can be had.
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
    void shellExtensionChanged();

private:
    TrustCheck isTrusted_;
    ExtensionCheck extension_;
    bool granted_;
    ShellExtensionState shellExtension_;
};
