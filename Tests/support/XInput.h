#pragma once

// Real input for X11 tests: XTEST events through xdotool (never --window, whose synthetic
// events a grab or a focus rule would treat differently from a user's), and polling waits
// with generous deadlines for a loaded machine.

#include <QCursor>
#include <QGuiApplication>
#include <QPoint>
#include <QScreen>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <QtTest>

#include <optional>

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

// Asks the window manager to move `window`'s frame to `global` and waits until the window
// has gone there and settled; where exactly the manager puts the frame for that request
// is its own business. Answers the frame's top-left it settled at, or nothing.
inline std::optional<QPoint> moveWindow(QWidget* window, QPoint global) {
    if (!xdotool({"windowmove", "--sync", QString::number(window->winId()),
                  QString::number(global.x()), QString::number(global.y())}))
        return std::nullopt;
    if (!QTest::qWaitFor([&] {
            return (window->frameGeometry().topLeft() - global).manhattanLength() <= 40;
        }, deadline))
        return std::nullopt;
    QTest::qWait(200);
    return window->frameGeometry().topLeft();
}

// Shows `window` and waits until it is mapped and holds the keyboard focus, as a window
// the user just brought up would.
inline bool showActive(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, deadline);
}

// Another X client's window. Activating it makes Tidymote's windows inactive, as
// switching to another application does; clicking one of ours makes the app active again.
class OtherApplication {
public:
    OtherApplication() {
        process_.start(QStringLiteral("xmessage"),
                       {QStringLiteral("-title"), title(), QStringLiteral("-geometry"),
                        QStringLiteral("300x100+1500+600"), QStringLiteral("another application")});
    }
    ~OtherApplication() {
        process_.kill();
        process_.waitForFinished(deadline);
    }
    // Brings it to the front with the keyboard focus, by clicking into it.
    bool activate() {
        QProcess search;
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--name"), title()});
        if (!search.waitForFinished(deadline))
            return false;
        const QString window = QString::fromLatin1(search.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
        return !window.isEmpty()
               && xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window})
               && QTest::qWaitFor([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; },
                                  deadline);
    }

private:
    static QString title() { return QStringLiteral("tidymote-test-other-application"); }
    QProcess process_;
};

// Saves what the X server shows of `window` (decorations included) as NAME.png into the
// folder named by TIDYMOTE_SCREENSHOTS, when it is set; `also` widens the picture (to
// take in a popover, say).
inline void screenshot(const QString& name, const QWidget* window, const QRect& also = {}) {
    const QString folder = qEnvironmentVariable("TIDYMOTE_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QTest::qWait(200); // let the window manager finish drawing the frame
    const QRect frame = window->frameGeometry().united(also.isNull() ? window->frameGeometry() : also)
                            .adjusted(-8, -8, 8, 8);
    // A screen grabs in its own coordinates.
    QScreen* screen = window->screen();
    const QPoint origin = screen->geometry().topLeft();
    screen->grabWindow(0, frame.x() - origin.x(), frame.y() - origin.y(), frame.width(), frame.height())
        .save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace XInput
