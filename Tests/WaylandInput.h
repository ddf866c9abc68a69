#pragma once

// Real input for Wayland tests run in scripts/wayland-session, through the test injector
// (Tests/wlinject), which speaks whatever the running compositor takes: the same calls
// work on sway and on KWin. Positions are output-layout coordinates: the left output
// spans 0,0 to 1279,799, the right one 1280,0 to 2559,799.

#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QtTest>

namespace WaylandInput {

inline constexpr int deadline = 20000; // milliseconds

// "sway" or "kwin".
inline QString compositor() {
    return qEnvironmentVariable("WAYLAND_SESSION_COMPOSITOR", QStringLiteral("sway"));
}

// Runs the injector with `arguments` (see the head of Tests/wlinject/wlinject.cpp).
inline bool inject(const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(TIDYMOTE_WLINJECT_PATH), arguments);
    return process.waitForFinished(deadline) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

// A key or chord: "a", "Return", "30" (an evdev code), "alt+Tab", "ctrl+shift+z". A
// client sees a chord's modifiers as key presses of their own on KWin (Shift_L, ...) and
// only as modifier state on sway: count plain keys where the number matters.
inline bool key(const QString& chord) { return inject({QStringLiteral("key"), chord}); }

// Types `text` as a US keyboard would, `delayMs` apart.
inline bool type(const QString& text, int delayMs = 1) {
    return inject({QStringLiteral("--delay"), QString::number(delayMs), QStringLiteral("type"),
                   text});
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

// Turns the wheel `steps` notches down (up when negative) with the pointer at `at`.
inline bool scroll(QPoint at, int steps) {
    return inject(moveArguments(at) << QStringLiteral("scroll") << QString::number(steps));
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

// Why this session cannot take screenshots, or nothing when it can.
inline QString whyNoScreenshot() {
    if (compositor() == QLatin1String("kwin"))
        return QStringLiteral("KWin hands screenshots only to the programs its desktop files "
                              "name, over D-Bus, and Debian has no command-line tool for it");
    return {};
}

// What all outputs show, as one image of the layout; a null image when that fails or the
// session cannot take screenshots (see whyNoScreenshot).
inline QImage screenshot() {
    if (!whyNoScreenshot().isEmpty())
        return {};
    QProcess grim;
    grim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    grim.start(QStringLiteral("grim"), {QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")});
    if (!grim.waitForFinished(deadline) || grim.exitCode() != 0)
        return {};
    return QImage::fromData(grim.readAllStandardOutput(), "PPM");
}

} // namespace WaylandInput
