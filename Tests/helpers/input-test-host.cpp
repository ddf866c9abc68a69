// input-test-host [--quiet]
//
// Runs an InputBlocker with the real X11 tap next to a plain window that carries two
// areas: the hold area (red, where a left press starts a hold, like the card's Unlock
// button) and the pass-through area (green, like "Add a minute"). Driven by one command
// per line on standard input; answers and reports one line each on standard output:
//
//   start MODE   -> "started MODE hold X Y W H pass X Y W H" or "failed MODE <ms>"
//   stop         -> "stopped"
//   keys         -> "keys N" (swallowed key presses so far)
//   expect N     -> "counted" once N more key presses have been swallowed
//   menu         -> opens a popup menu over the window: "menu shown", later "menu hidden"
//   drop MS      -> ends the grabs on Qt's connection behind the blocker's back, as a
//                   popup of ours closing does, answers "dropped", then handles no event
//                   for MS milliseconds and answers "resumed"
//   quit         -> exits
//
// Reports: "ready" once the window is on screen, "key" for every swallowed key press
// (unless --quiet), "hold true" / "hold false", "window press X Y", "window release
// X Y", "window wheel" for what reaches the window (global coordinates), and "rechecked"
// each time the blocker is asked, once a second as a running lock does, whether it still
// holds the input.
#include "InputBlocker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString& line) {
    const QByteArray bytes = (line + '\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

QString describe(const QRect& r) {
    return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

class HostWindow : public QWidget {
public:
    const QRect holdArea{40, 60, 180, 100};
    const QRect passArea{280, 60, 180, 100};

    HostWindow() {
        setWindowTitle(QStringLiteral("input test host"));
        // Like the lock card: never take the focus from the window being typed into.
        setWindowFlag(Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFixedSize(500, 220);
    }

    QRect global(const QRect& local) const { return {mapToGlobal(local.topLeft()), local.size()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(40, 40, 40));
        p.fillRect(holdArea, QColor(200, 60, 60));
        p.fillRect(passArea, QColor(60, 160, 80));
        p.setPen(Qt::white);
        p.drawText(holdArea, Qt::AlignCenter, QStringLiteral("hold"));
        p.drawText(passArea, Qt::AlignCenter, QStringLiteral("pass through"));
    }
    void mousePressEvent(QMouseEvent* event) override { report("press", event); }
    void mouseReleaseEvent(QMouseEvent* event) override { report("release", event); }
    void wheelEvent(QWheelEvent*) override { say(QStringLiteral("window wheel")); }

private:
    static void report(const char* what, QMouseEvent* event) {
        const QPoint at = event->globalPosition().toPoint();
        say(QStringLiteral("window %1 %2 %3").arg(QLatin1String(what)).arg(at.x()).arg(at.y()));
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool quiet = app.arguments().contains(QStringLiteral("--quiet"));

    HostWindow window;
    window.move(1600, 150);
    window.show();

    InputBlocker blocker;
    int keys = 0;
    int expected = -1;
    blocker.onBlockedKey = [&] {
        ++keys;
        if (!quiet)
            say(QStringLiteral("key"));
        if (keys == expected)
            say(QStringLiteral("counted"));
    };
    blocker.onHold = [](bool down) { say(down ? "hold true" : "hold false"); };

    QMenu menu;
    menu.addAction(QStringLiteral("First"));
    menu.addAction(QStringLiteral("Second"));
    QObject::connect(&menu, &QMenu::aboutToHide, [] { say(QStringLiteral("menu hidden")); });

    const auto run = [&](const QString& line) {
        const QStringList words = line.split(' ', Qt::SkipEmptyParts);
        const QString command = words.value(0);
        if (command == QLatin1String("start") && words.size() == 2) {
            const auto mode = LockMode::fromRawValue(words[1].toStdString());
            if (!mode) {
                say(QStringLiteral("unknown mode ") + words[1]);
                return;
            }
            QElapsedTimer took;
            took.start();
            if (!blocker.start(*mode)) {
                say(QStringLiteral("failed %1 %2").arg(words[1]).arg(took.elapsed()));
                return;
            }
            const QRect hold = window.global(window.holdArea);
            const QRect pass = window.global(window.passArea);
            blocker.holdRect = QRectF(hold);
            blocker.passThroughRects = {QRectF(pass)};
            say(QStringLiteral("started %1 hold %2 pass %3")
                    .arg(words[1], describe(hold), describe(pass)));
        } else if (command == QLatin1String("stop")) {
            blocker.stop();
            say(QStringLiteral("stopped"));
        } else if (command == QLatin1String("keys")) {
            say(QStringLiteral("keys %1").arg(keys));
        } else if (command == QLatin1String("expect") && words.size() == 2) {
            expected = keys + words[1].toInt();
        } else if (command == QLatin1String("menu")) {
            menu.popup(window.mapToGlobal(QPoint(250, 200)));
            say(QStringLiteral("menu shown"));
        } else if (command == QLatin1String("drop") && words.size() == 2) {
            // One ungrab on the app's connection ends every grab it holds there.
            xcb_connection_t* connection =
                qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
            xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
            xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
            xcb_flush(connection);
            say(QStringLiteral("dropped"));
            QThread::msleep(words[1].toULong());
            say(QStringLiteral("resumed"));
        } else if (command == QLatin1String("quit")) {
            QCoreApplication::quit();
        } else {
            say(QStringLiteral("unknown command ") + line);
        }
    };

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) { // the driving test went away: give the input back and leave
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, n);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            run(QString::fromUtf8(pending.left(end)).trimmed());
            pending.remove(0, end + 1);
        }
    });

    QTimer recheck;
    QObject::connect(&recheck, &QTimer::timeout, [&] {
        blocker.recheck();
        say(QStringLiteral("rechecked"));
    });
    recheck.start(1000);

    // Ready once the window is exposed and the window manager has placed it.
    QTimer readiness;
    QObject::connect(&readiness, &QTimer::timeout, [&] {
        if (window.windowHandle() && window.windowHandle()->isExposed()) {
            readiness.stop();
            say(QStringLiteral("ready"));
        }
    });
    readiness.start(20);

    return app.exec();
}
