#pragma once

// Real input for X11 tests: XTEST events through xdotool (never --window, whose synthetic
// events a grab or a focus rule would treat differently from a user's), and polling waits
// with generous deadlines for a loaded machine.

#include <QCursor>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <QtTest>

namespace XInput {

inline constexpr int deadline = 10000; // milliseconds

inline bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(deadline) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

inline bool moveTo(QPoint global) {
    // --sync waits for the pointer to move, which it never does when already there.
    if (QCursor::pos() == global)
        return true;
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                    QString::number(global.x()), QString::number(global.y())});
}

inline bool click(QPoint global) {
    return moveTo(global) && xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// The centre of `widget` on screen.
inline bool click(const QWidget* widget) {
    return click(widget->mapToGlobal(widget->rect().center()));
}

// A key or chord in xdotool's names: "ctrl+w", "ctrl+shift+z", "Down", "Return".
inline bool key(const QString& chord) {
    return xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), chord});
}

// Shows `window` and waits until it is mapped and holds the keyboard focus, as a window
// the user just brought up would.
inline bool showActive(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, deadline);
}

} // namespace XInput
