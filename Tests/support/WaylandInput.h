#pragma once

// Real input for Wayland tests run in scripts/wayland-session, through the test injector
// (Tests/helpers/wlinject), which speaks whatever the running compositor takes: the same calls
// work on sway, KWin and mutter. Positions are output-layout coordinates: the left output
// spans 0,0 to 1279,799, the right one 1280,0 to 2559,799.

#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDeadlineTimer>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace WaylandInput {

inline constexpr int deadline = 20000; // milliseconds

// "sway", "kwin", "mutter" or "gnome-shell".
inline QString compositor() {
    return qEnvironmentVariable("WAYLAND_SESSION_COMPOSITOR", QStringLiteral("sway"));
}

// GNOME's compositor, on its own (mutter) or inside GNOME Shell.
inline bool isGnome() {
    return compositor() == QLatin1String("mutter") || compositor() == QLatin1String("gnome-shell");
}

// GNOME Shell running Tidymote's extension, through which it locks the keyboard alone.
inline bool shellLocksKeyboard() {
    return compositor() == QLatin1String("gnome-shell")
           && qEnvironmentVariable("WAYLAND_SESSION_SHELL_EXTENSIONS").contains(QLatin1String("tidymote@tidymote.io"));
}

// Whether the keyboard can be locked with the pointer left to other apps: not by GNOME's
// compositor, whose lock covers take the pointer too, but by its shell with the extension.
inline bool locksKeyboardAlone() { return !isGnome() || shellLocksKeyboard(); }

// Runs the injector with `arguments` (see the head of Tests/helpers/wlinject/wlinject.cpp), for at
// most `timeoutMs`.
inline bool inject(const QStringList& arguments, int timeoutMs = deadline) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(TIDYMOTE_WLINJECT_PATH), arguments);
    return process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

// A key or chord: "a", "Return", "30" (an evdev code), "alt+Tab", "ctrl+shift+z". A
// client sees a chord's modifiers as key presses of their own on KWin (Shift_L, ...) and
// only as modifier state on sway: count plain keys where the number matters.
inline bool key(const QString& chord) { return inject({QStringLiteral("key"), chord}); }

// Types `text` as a US keyboard would, `delayMs` apart (0: back to back), within
// `timeoutMs` (thousands of keys take longer than the default on sway).
inline bool type(const QString& text, int delayMs = 1, int timeoutMs = deadline) {
    return inject({QStringLiteral("--delay"), QString::number(delayMs), QStringLiteral("type"),
                   text},
                  timeoutMs);
}

inline QStringList moveArguments(QPoint at) {
    return {QStringLiteral("move"), QString::number(at.x()), QString::number(at.y())};
}

inline bool moveTo(QPoint at) { return inject(moveArguments(at)); }

// Buttons: 1 left, 2 middle, 3 right.
inline bool click(QPoint at, int button = 1) {
    return inject(moveArguments(at) << QStringLiteral("click") << QString::number(button));
}
inline bool press(QPoint at, int button = 1) {
    return inject(moveArguments(at) << QStringLiteral("press") << QString::number(button));
}
inline bool release(QPoint at, int button = 1) {
    return inject(moveArguments(at) << QStringLiteral("release") << QString::number(button));
}

// Holds the button down for `ms` milliseconds, timed inside one call of the injector so
// that starting it adds nothing to the hold.
inline bool pressFor(QPoint at, int ms, int button = 1) {
    return inject(moveArguments(at) << QStringLiteral("press") << QString::number(button)
                                    << QStringLiteral("sleep") << QString::number(ms)
                                    << QStringLiteral("release") << QString::number(button));
}

// Turns the wheel `steps` notches down (up when negative) with the pointer at `at`.
inline bool scroll(QPoint at, int steps) {
    return inject(moveArguments(at) << QStringLiteral("scroll") << QString::number(steps));
}

// A finger on the touchscreen, which only KWin lets the injector fake.
inline bool hasTouchscreen() { return compositor() == QLatin1String("kwin"); }

inline QStringList touchArguments(const QString& verb, QPoint at) {
    return {verb, QString::number(at.x()), QString::number(at.y())};
}

// A finger put down and lifted at `at`.
inline bool tap(QPoint at) {
    return inject(touchArguments(QStringLiteral("touch-down"), at) << QStringLiteral("touch-up"));
}

// A finger held at `at` for `ms` milliseconds, timed inside one call of the injector.
inline bool touchFor(QPoint at, int ms) {
    return inject(touchArguments(QStringLiteral("touch-down"), at)
                  << QStringLiteral("sleep") << QString::number(ms) << QStringLiteral("touch-up"));
}

// The finger put down at `at` and left there, moved to `to` `afterMs` milliseconds later,
// and lifted another `thenMs` later.
inline bool slide(QPoint at, int afterMs, QPoint to, int thenMs) {
    return inject(touchArguments(QStringLiteral("touch-down"), at)
                  << QStringLiteral("sleep") << QString::number(afterMs)
                  << touchArguments(QStringLiteral("touch-move"), to) << QStringLiteral("sleep")
                  << QString::number(thenMs) << QStringLiteral("touch-up"));
}

// The finger put down at `at`, and its touch cancelled by the compositor `afterMs`
// milliseconds later: it ends without being lifted.
inline bool touchCancelled(QPoint at, int afterMs) {
    return inject(touchArguments(QStringLiteral("touch-down"), at)
                  << QStringLiteral("sleep") << QString::number(afterMs)
                  << QStringLiteral("touch-cancel"));
}

// The outputs as the compositor reports them, leftmost first.
inline QList<QRect> outputs() {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(TIDYMOTE_WLINJECT_PATH), {QStringLiteral("outputs")});
    if (!process.waitForFinished(deadline) || process.exitCode() != 0)
        return {};
    QList<QRect> rects;
    const QStringList lines =
        QString::fromLatin1(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList n = line.split(QLatin1Char(' '));
        if (n.size() == 4)
            rects.append(QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()));
    }
    return rects;
}

// KWin's screenshot of the whole workspace, over D-Bus: the metadata comes as the reply,
// the pixels through a pipe. scripts/wayland-session grants the test executable the call.
inline QImage kwinScreenshot() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {};
    QDBusInterface kwin(QStringLiteral("org.kde.KWin"), QStringLiteral("/org/kde/KWin/ScreenShot2"),
                        QStringLiteral("org.kde.KWin.ScreenShot2"));
    kwin.setTimeout(deadline);
    // In the outputs' own pixels, as grim takes them on sway, whatever their scale.
    const QDBusReply<QVariantMap> reply =
        kwin.call(QStringLiteral("CaptureWorkspace"),
                  QVariantMap{{QStringLiteral("native-resolution"), true}},
                  QVariant::fromValue(QDBusUnixFileDescriptor(fds[1])));
    close(fds[1]);
    QByteArray pixels;
    const QDeadlineTimer until(deadline);
    pollfd readable{fds[0], POLLIN, 0};
    while (reply.isValid() && poll(&readable, 1, int(until.remainingTime())) == 1) {
        char chunk[65536];
        const ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        pixels.append(chunk, n);
    }
    close(fds[0]);
    if (!reply.isValid()) {
        qWarning() << "KWin refused the screenshot:" << reply.error().message();
        return {};
    }
    const QVariantMap info = reply.value();
    const int width = info.value(QStringLiteral("width")).toInt();
    const int height = info.value(QStringLiteral("height")).toInt();
    const int stride = info.value(QStringLiteral("stride")).toInt();
    const auto format = QImage::Format(info.value(QStringLiteral("format")).toInt());
    if (width <= 0 || height <= 0 || pixels.size() < qsizetype(stride) * height)
        return {};
    return QImage(reinterpret_cast<const uchar*>(pixels.constData()), width, height, stride, format)
        .convertToFormat(QImage::Format_RGB32);
}

// What all outputs show, as one image of the layout in the outputs' pixels (sway draws the
// pointer into it, KWin leaves it out); a null image when that fails, as it always does on
// GNOME's compositor.
inline QImage screenshot() {
    if (compositor() == QLatin1String("kwin"))
        return kwinScreenshot();
    QProcess grim;
    grim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    grim.start(QStringLiteral("grim"), {QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")});
    if (!grim.waitForFinished(deadline) || grim.exitCode() != 0)
        return {};
    return QImage::fromData(grim.readAllStandardOutput(), "PPM");
}

} // namespace WaylandInput
