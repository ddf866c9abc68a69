#pragma once

#include "LockHost.h"
#include "WaylandInput.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>
#include <QtTest>

// GNOME Shell's own modal dialogs in the test session, as a module inside the shell reports
// them (scripts/gnome-shell/perf/dialogs.js): a line "opened <title> | <description>" once
// a dialog is open with the key focus in it, so that a key typed from then on answers it,
// and "closed <title>" once it has gone.
//
//     ShellDialogs dialogs;
//     ... something makes the shell ask ...
//     QVERIFY(dialogs.waitFor("opened Allow inhibiting shortcuts"));
//     QVERIFY(WaylandInput::key("Return"));
class ShellDialogs {
public:
    static constexpr int deadline = 20'000;

    // Whether the session runs a shell that reports its dialogs.
    static bool available() { return !qEnvironmentVariableIsEmpty("WAYLAND_SESSION_SHELL_DIALOGS"); }

    // Lines already written count as seen: only what comes after this counts.
    ShellDialogs() { seen_ = lines().size(); }

    // Waits for a line beginning with `prefix`, written since the last one waited for; the
    // whole line, or a null string.
    QString waitFor(const QString& prefix, int timeout = deadline) {
        QDeadlineTimer until(timeout);
        do {
            const QStringList all = lines();
            for (int i = seen_; i < all.size(); ++i) {
                if (all[i].startsWith(prefix)) {
                    seen_ = i + 1;
                    return all[i];
                }
            }
            QTest::qWait(10);
        } while (!until.hasExpired());
        return {};
    }

    // The lines written since the last one waited for.
    QStringList unseen() const { return lines().mid(seen_); }

    // Under GNOME Shell, the first lock of the session, allowed as the user does (Return
    // on the shell's question), so that the locks after it start at once; true elsewhere.
    static bool allowFirstLock() {
        if (WaylandInput::compositor() != QLatin1String("gnome-shell"))
            return true;
        ShellDialogs dialogs;
        LockHost host;
        if (!host.start({}, {QStringLiteral("QT_QPA_PLATFORM=wayland")}))
            return false;
        host.send(QStringLiteral("lock screen"));
        if (dialogs.waitFor(QStringLiteral("opened Allow inhibiting shortcuts")).isNull()
            || !WaylandInput::key(QStringLiteral("Return")) || !host.waitFor(QStringLiteral("changed locked=1")))
            return false;
        host.send(QStringLiteral("quit"));
        return host.process().waitForFinished(LockHost::deadline);
    }

private:
    static QStringList lines() {
        QFile file(qEnvironmentVariable("WAYLAND_SESSION_SHELL_DIALOGS"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList all = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        all.removeLast(); // after the last newline: empty, or a line still being written
        return all;
    }

    int seen_ = 0;
};
