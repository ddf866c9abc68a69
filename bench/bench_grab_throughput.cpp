// Throughput through the real grab: N key presses injected through XTEST at full speed,
// and the time until all of them are counted, by the input test host (InputBlocker with
// the X11 tap inside a Qt application) and by the floor (bench_grab_floor: a bare xcb
// grab and count) side by side in one run. Target: at least 90 % of the floor's rate, and
// no key lost. Runs inside a private X session (see the bench target).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int keys = 20'000;
constexpr int rounds = 3;
constexpr xcb_keycode_t keycode = 38; // "a"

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

void inject(xcb_connection_t* c) {
    for (int i = 0; i < keys; ++i) {
        xcb_test_fake_input(c, XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    xcb_flush(c);
}

// Seconds from the first injected key until the subject reports all of them; negative when
// they never all arrived.
double floorRound(xcb_connection_t* c) {
    QProcess floor;
    floor.start(QStringLiteral(TIDYMOTE_GRAB_FLOOR_PATH), {QString::number(keys)});
    if (!waitForLine(floor, "ready"))
        return -1;
    QElapsedTimer took;
    took.start();
    inject(c);
    const bool all = waitForLine(floor, "counted");
    const double seconds = took.nsecsElapsed() / 1e9;
    floor.kill();
    floor.waitForFinished();
    return all ? seconds : -1;
}

double blockerRound(xcb_connection_t* c, int& counted) {
    QProcess host;
    host.start(QStringLiteral(TIDYMOTE_INPUT_HOST_PATH), {QStringLiteral("--quiet")});
    if (!waitForLine(host, "ready"))
        return -1;
    host.write("start keyboard\n");
    if (!waitForLine(host, "started"))
        return -1;
    host.write(QStringLiteral("expect %1\n").arg(keys).toUtf8());
    host.waitForBytesWritten();
    QElapsedTimer took;
    took.start();
    inject(c);
    const bool all = waitForLine(host, "counted");
    const double seconds = took.nsecsElapsed() / 1e9;
    // Nothing more than the injected keys either.
    host.write("keys\n");
    const QByteArray answer = lineWith(host, "keys ", 10'000);
    counted = answer.isEmpty() ? -1 : answer.mid(5).toInt();
    host.closeWriteChannel();
    if (!host.waitForFinished(10'000))
        host.kill();
    return all ? seconds : -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "bench_grab_throughput: no X display\n");
        return 1;
    }
    std::vector<double> floorTimes, blockerTimes;
    bool lost = false;
    for (int round = 0; round < rounds; ++round) {
        const double f = floorRound(c);
        int counted = 0;
        const double b = blockerRound(c, counted);
        std::printf("round %d: floor %.3f s, blocker %.3f s (counted %d of %d)\n", round + 1, f,
                    b, counted, keys);
        if (f < 0 || b < 0 || counted != keys)
            lost = true;
        floorTimes.push_back(f);
        blockerTimes.push_back(b);
    }
    const double floorRate = keys / median(floorTimes);
    const double blockerRate = keys / median(blockerTimes);
    const double ratio = blockerRate / floorRate;
    std::printf("floor   %8.0f keys/s\nblocker %8.0f keys/s\nratio   %6.1f %% of the floor "
                "(target >= 90 %%): %s; keys lost: %s\n",
                floorRate, blockerRate, ratio * 100, ratio >= 0.9 ? "met" : "MISSED",
                lost ? "YES" : "none");
    xcb_disconnect(c);
    return lost ? 1 : 0;
}
