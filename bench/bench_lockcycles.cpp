// Heap per lock cycle with the tray icon docked, run inside a private X session (make bench).
//
// The app delegate runs 200 lock cycles (a keyboard lock started, then finished, each
// change letting the event loop repaint the tray icon) with its real tray icon docked in
// the session's tray and no input grab. The heap in use (glibc's mallinfo2 uordblks)
// after cycle 20 and after cycle 200 gives the growth per cycle once the first locks have
// built what every later one reuses. The floor runs the same cycles leaving the tray icon
// alone; the peer runs them drawing the tray image anew from SVG at every change.

#include "AppDelegate.h"
#include "AppSettings.h"
#include "FakeEventTap.h"
#include "LockController.h"
#include "Symbols.h"

#include <QApplication>
#include <QEventLoop>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <malloc.h>

namespace {

constexpr int cycles = 200;
constexpr int settled = 20;

void spin(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

size_t heapInUse() {
    return mallinfo2().uordblks;
}

// Runs the cycles; the heap growth per cycle between cycle `settled` and the last, in bytes.
double bytesPerCycle(AppDelegate& delegate) {
    size_t atSettled = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        delegate.lock().lock(LockMode::keyboard);
        spin(5);
        delegate.lock().finish("unlocked");
        spin(5);
        if (cycle == settled)
            atSettled = heapInUse();
    }
    return (double(heapInUse()) - double(atSettled)) / double(cycles - settled);
}

} // namespace

int main(int argc, char* argv[]) {
    AppSettings::registerDefaults();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    AppSettings::store().setBool(AppSettings::Key::welcomeShown, true);

    AppDelegate::Services services = AppDelegate::realServices();
    services.isTrusted = [] { return true; };
    services.makeLockController = [] {
        LockController::Services lockServices;
        lockServices.makeTap = FakeEventTaps::inert();
        lockServices.guardian = nullptr;
        return std::make_unique<LockController>(std::move(lockServices));
    };
    services.arguments = {QStringLiteral("bench_lockcycles"), QStringLiteral("--no-lock")};
    AppDelegate delegate(services);
    delegate.launch();

    // Docked, and settled in its colour for the panel, before counting.
    spin(2000);
    const QRect docked = delegate.trayIcon()->geometry();
    if (docked.isEmpty() || docked.topLeft() == QPoint(0, 0))
        std::printf("tray icon: NOT docked (no tray in this session); figures without one\n");
    else
        std::printf("tray icon: docked at %d,%d, %dx%d\n", docked.x(), docked.y(), docked.width(),
                    docked.height());

    const double reused = bytesPerCycle(delegate);
    std::printf("%d lock cycles, tray images drawn once and reused: heap %+.0f bytes per cycle "
                "(after cycle %d to after cycle %d)\n",
                cycles, reused, settled, cycles);

    // The floor: the same cycles leaving the tray icon alone.
    delegate.lock().onChange = nullptr;
    const double floor = bytesPerCycle(delegate);
    std::printf("%d lock cycles, floor: tray icon left alone: heap %+.0f bytes per cycle\n", cycles,
                floor);

    delegate.lock().onChange = [&delegate] {
        delegate.updateIcon();
        const bool locked = delegate.lock().isLocked();
        delegate.trayIcon()->setIcon(Symbols::icon(
            locked ? QStringLiteral("lock.fill") : QStringLiteral("keyboard"), Qt::black));
    };
    const double redrawn = bytesPerCycle(delegate);
    std::printf("%d lock cycles, peer: tray image drawn anew at every change: heap %+.0f bytes "
                "per cycle\n",
                cycles, redrawn);

    delegate.finishLock();
    return 0;
}
