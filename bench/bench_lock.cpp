// Lock benchmarks, run inside a private X session (make bench):
//   - from a lock request to the input grabbed and the card mapped on screen (target: a
//     median of at most 50 ms);
//   - the CPU a running screen lock takes over 10 s (target: at most 1 % of a core), for
//     the app and for its guardian.
// The real X11 grab is used where the session offers one; otherwise the figures say so.

#include "AppSettings.h"
#include "FakeEventTap.h"
#include "LockCard.h"
#include "LockController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// utime + stime of another process, in seconds.
double cpuSecondsOf(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Fields 14 and 15 of the line; the 3rd and later counted after the command name.
    return fields.size() > 12 ? (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK)) : 0;
}

void spin(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char* argv[]) {
    AppSettings::registerDefaults();
    QApplication app(argc, argv);

    LockController::Services services;
    bool realGrab = true;
    {
        // Whether this session can grab at all; if not, measure the rest without a grab.
        auto probe = createSystemEventTap(InputBlocker::eventMask(LockMode::keyboard),
                                          [](const TappedEvent&) { return EventTap::Verdict::pass; });
        realGrab = probe != nullptr;
    }
    if (!realGrab) {
        services.makeTap = FakeEventTaps::inert();
    }
    LockController lock(std::move(services));
    std::printf("input grab: %s\n", realGrab ? "real X11 grab" : "NONE (no X11 tap in this build)");

    for (LockMode mode : {LockMode(LockMode::keyboard), LockMode(LockMode::screen)}) {
        std::vector<double> millis;
        for (int i = 0; i < 31; ++i) {
            QElapsedTimer since;
            since.start();
            lock.lock(mode);
            // Mapped and exposed: the X server has put the card on screen.
            while (!(lock.card()->windowHandle() && lock.card()->windowHandle()->isExposed()))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            const double took = double(since.nsecsElapsed()) / 1e6;
            if (i > 0) // the first lock also builds the card and forks the guardian
                millis.push_back(took);
            else
                std::printf("%s lock, first request to grabbed and mapped: %.1f ms\n",
                            mode.rawValue().data(), took);
            lock.finish("unlocked");
            spin(60);
        }
        std::printf("%s lock, request to grabbed and mapped: median %.1f ms, p90 %.1f ms, "
                    "max %.1f ms (%zu locks)\n",
                    mode.rawValue().data(), percentile(millis, 0.5), percentile(millis, 0.9),
                    percentile(millis, 1.0), millis.size());
    }

    lock.lock(LockMode::screen);
    spin(500);
    const pid_t guardian = lock.guardian().pid();
    const double cpu0 = processCpuSeconds();
    const double guard0 = cpuSecondsOf(guardian);
    QElapsedTimer wall;
    wall.start();
    spin(10'000);
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = processCpuSeconds() - cpu0;
    const double guard = cpuSecondsOf(guardian) - guard0;
    lock.finish("unlocked");
    std::printf("screen lock running %.1f s: app %.2f %% of a core, guardian %.2f %% of a core\n",
                seconds, 100.0 * cpu / seconds, 100.0 * guard / seconds);
    return 0;
}
