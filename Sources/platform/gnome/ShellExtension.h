#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <functional>

class QDBusServiceWatcher;

// Tidymote's own GNOME Shell extension (Sources/gnome-extension), through which the
// keyboard alone can be locked on GNOME: whether the running shell has it, and in which
// state. The shell's extensions interface tells; it is asked without waiting for the
// answer, and its signals keep the state current: enabling or disabling the extension,
// and the shell starting again or going away.
class ShellExtension : public QObject {
    Q_OBJECT

public:
    enum class State {
        // Not answered yet.
        unknown,
        // No shell, or a shell without the extension, or one that has not loaded it yet: a
        // newly installed extension loads at the next log-in on Wayland.
        missing,
        // Installed, but not running: disabled, failed, or made for another shell.
        disabled,
        enabled,
    };

    static const char* const uuid;

    // The one watcher, made the first time it is needed; it asks the shell at once.
    static ShellExtension& instance();

    State state() const { return state_; }
    // Runs `then` once the state is known, at once when it is already; not when `context`
    // has gone by then.
    void whenKnown(QObject* context, std::function<void()> then);

signals:
    void changed();

private:
    ShellExtension();
    void ask();
    void set(State state);
    // The extension's info as the shell gives it (empty when it has no such extension).
    void read(const QVariantMap& info);

private slots:
    void stateChanged(const QDBusMessage& message);

private:
    State state_ = State::unknown;
    // Who answers for org.gnome.Shell: its state signals count from it alone.
    QString shell_;
    QDBusServiceWatcher* watcher_;
};
