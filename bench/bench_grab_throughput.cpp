// Throughput through the real grab: N key presses injected through XTEST at full speed,
// and the time until all of them are handled, by the real app in a keyboard lock with its
// card shown (started as a user starts one, `tidymote tidymote://lock/keyboard`) and by the
// floor (bench_grab_floor: a bare xcb grab and count) side by side in one run. The floor
// reports its count; the app has handled every key once it answers a _NET_WM_PING sent to
// its card after them, which Qt answers in the order its events came. A card that
// re-rendered on every key would show here as a cost. Target: at least 90 % of the
// floor's rate, with the grab held throughout. Runs inside a private X session (see the
// bench target).
#include "Samples.h"
#include "Spawned.h"
#include "XWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using Samples::median;

constexpr int keys = 20'000;
constexpr int rounds = 3;
constexpr xcb_keycode_t keycode = 38; // "a"
// The card's size; the covers are far larger, and the keyboard lock has none.
constexpr int cardWidth = 380, cardHeight = 280;

// The next line starting with `prefix`; empty after the deadline.
QByteArray lineWith(QProcess& process, const QByteArray& prefix, int timeoutMs = 60'000) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < timeoutMs) {
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line.startsWith(prefix))
                return line;
        }
        if (!process.waitForReadyRead(int(std::max<qint64>(1, timeoutMs - waited.elapsed()))))
            return {};
    }
    return {};
}

bool waitForLine(QProcess& process, const QByteArray& prefix, int timeoutMs = 60'000) {
    return !lineWith(process, prefix, timeoutMs).isEmpty();
}

// Seconds from the first injected key until the subject reports all of them; negative when
// they never all arrived.
double floorRound(XWatch& x) {
    QProcess floor;
    floor.start(QStringLiteral(TIDYMOTE_GRAB_FLOOR_PATH), {QString::number(keys)});
    if (!waitForLine(floor, "ready"))
        return -1;
    QElapsedTimer took;
    took.start();
    x.keys(keycode, keys);
    const bool all = waitForLine(floor, "counted");
    const double seconds = took.nsecsElapsed() / 1e9;
    floor.kill();
    floor.waitForFinished();
    x.waitForGrab(false, 5000);
    return all ? seconds : -1;
}

double appRound(XWatch& x, const QString& config, bool& heldThroughout) {
    x.forget();
    Spawned app;
    if (!app.start({TIDYMOTE_BINARY, "tidymote://lock/keyboard"},
                   {"XDG_CONFIG_HOME=" + config.toStdString()}))
        return -1;
    xcb_window_t card = 0;
    size_t next = 0;
    const bool shown = x.waitUntil([&] {
        for (; next < x.changes().size() && !card; ++next) {
            const XWatch::Change change = x.changes()[next];
            const XWatch::Size size = change.mapped ? x.size(change.window) : XWatch::Size{};
            if (size.width == cardWidth && size.height == cardHeight)
                card = change.window;
        }
        return card != 0;
    }, 30'000);
    if (!shown || !x.waitForGrab(true, 10'000)) {
        std::fprintf(stderr, "bench_grab_throughput: the app's lock did not start\n");
        return -1;
    }
    QElapsedTimer took;
    took.start();
    x.keys(keycode, keys);
    const bool all = x.ping(card, 60'000);
    const double seconds = took.nsecsElapsed() / 1e9;
    // Had the grab gone meanwhile, keys would have gone elsewhere.
    heldThroughout = heldThroughout && x.keyboardGrabbed();
    app.stop();
    x.waitForGrab(false, 5000);
    return all ? seconds : -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    XWatch x;
    if (!x.open()) {
        std::fprintf(stderr, "bench_grab_throughput: no X display\n");
        return 1;
    }
    // Settings where the welcome window has been seen and nothing checks for updates.
    QTemporaryDir config;
    QDir().mkpath(config.path() + "/Tidymote");
    QFile settings(config.path() + "/Tidymote/Tidymote.conf");
    if (!settings.open(QIODevice::WriteOnly))
        return 1;
    settings.write("[General]\nwelcome.shown=true\n\n[Updater]\nautomaticallyChecks=false\n");
    settings.close();

    std::vector<double> floorTimes, appTimes;
    bool failed = false, heldThroughout = true;
    for (int round = 0; round < rounds; ++round) {
        const double f = floorRound(x);
        const double a = appRound(x, config.path(), heldThroughout);
        std::printf("round %d: floor %.3f s, app %.3f s\n", round + 1, f, a);
        std::fflush(stdout);
        failed = failed || f < 0 || a < 0;
        floorTimes.push_back(f);
        appTimes.push_back(a);
    }
    const double floorRate = keys / median(floorTimes);
    const double appRate = keys / median(appTimes);
    const double ratio = appRate / floorRate;
    std::printf("floor %8.0f keys/s\napp   %8.0f keys/s (keyboard lock, card shown)\nratio %6.1f %% of the "
                "floor (target >= 90 %%): %s; grab held throughout: %s\n",
                floorRate, appRate, ratio * 100, ratio >= 0.9 ? "met" : "MISSED", heldThroughout ? "yes" : "NO");
    return failed || !heldThroughout ? 1 : 0;
}
