// The cost of the session inhibitors at a lock's start, run inside a private X session
// (make bench).
//
// Two lock controllers in one process, one taking the inhibitors (the login manager's for
// the power keys, the portal's for idle) and one not, lock in turn: from the request to
// the grab held, that is the time lock() takes. A stand-in login manager on a private
// system bus and a stand-in portal on the session bus answer every call, so the answers
// arrive and are handled between the locks as in the app. Target: the calls add less than
// 1 ms to the median, because nothing waits for them.

#include "Samples.h"
#include "AppSettings.h"
#include "FakeEventTap.h"
#include "LockController.h"
#include "SessionStandIns.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Samples::percentile;

void spin(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

constexpr int locks = 61;

} // namespace

int main(int argc, char* argv[]) {
    AppSettings::registerDefaults();
    PrivateBus systemBus;
    if (!systemBus.start()) {
        std::fprintf(stderr, "bench_inhibit: no private bus (dbus-daemon)\n");
        return 1;
    }
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", systemBus.address().toUtf8());
    QApplication app(argc, argv);

    const StandIn login(systemBus.connect(QStringLiteral("stand-in")), QStringLiteral("org.freedesktop.login1"),
                        QStringLiteral("/org/freedesktop/login1"), StandIn::Answer::grant);
    const StandIn portal(QDBusConnection::sessionBus(), QStringLiteral("org.freedesktop.portal.Desktop"),
                         QStringLiteral("/org/freedesktop/portal/desktop"), StandIn::Answer::grant);
    if (!login.registered() || !portal.registered()) {
        std::fprintf(stderr, "bench_inhibit: the stand-in services could not be registered\n");
        return 1;
    }

    bool realGrab = true;
    {
        auto probe = createSystemEventTap(InputBlocker::eventMask(LockMode::keyboard),
                                          [](const TappedEvent&) { return EventTap::Verdict::pass; });
        realGrab = probe != nullptr;
    }
    const auto controller = [realGrab](bool inhibits) {
        LockController::Services services;
        if (!realGrab)
            services.makeTap = FakeEventTaps::inert();
        if (!inhibits)
            services.holdSession = nullptr;
        return std::make_unique<LockController>(std::move(services));
    };
    const auto with = controller(true);
    const auto without = controller(false);
    std::printf("input grab: %s\n", realGrab ? "real X11 grab" : "NONE (no X11 tap in this build)");

    for (LockMode mode : {LockMode(LockMode::keyboard), LockMode(LockMode::screen)}) {
        std::vector<double> withMs, withoutMs;
        for (int i = 0; i < locks; ++i) {
            // Alternating which goes first, so neither always follows the other's teardown.
            for (LockController* lock : i % 2 ? std::vector{without.get(), with.get()}
                                              : std::vector{with.get(), without.get()}) {
                QElapsedTimer since;
                since.start();
                lock->lock(mode);
                const double took = double(since.nsecsElapsed()) / 1e6;
                if (!lock->isLocked()) {
                    std::fprintf(stderr, "bench_inhibit: a lock did not start\n");
                    return 1;
                }
                // The first lock of each also builds its card and forks its guardian.
                if (i > 0)
                    (lock == with.get() ? withMs : withoutMs).push_back(took);
                spin(30);
                lock->finish("unlocked");
                spin(30);
            }
        }
        const double added = percentile(withMs, 0.5) - percentile(withoutMs, 0.5);
        std::printf("%s lock, request to grab held: with inhibitors median %.2f ms (p90 %.2f), "
                    "without median %.2f ms (p90 %.2f); the calls add %.2f ms to the median "
                    "(target < 1 ms: %s)\n",
                    mode.rawValue().data(), percentile(withMs, 0.5), percentile(withMs, 0.9),
                    percentile(withoutMs, 0.5), percentile(withoutMs, 0.9), added,
                    added < 1.0 ? "met" : "NOT met");
    }
    spin(200);
    std::printf("answered: login manager %d, portal %d (of %d locks with inhibitors)\n", login.answered(),
                portal.answered(), 2 * locks);
    return 0;
}
