// Memory per lock cycle, two ways.
//
//   bench_lockcycles
//       Heap per lock cycle with the tray icon docked, run inside a private X session (make
//       bench). The app delegate runs 200 lock cycles (a keyboard lock started, then
//       finished, each change letting the event loop repaint the tray icon) with its real
//       tray icon docked in the session's tray and no input grab. The heap in use (glibc's
//       mallinfo2 uordblks) after cycle 20 and after cycle 200 gives the growth per cycle
//       once the first locks have built what every later one reuses. The floor runs the
//       same cycles leaving the tray icon alone; the peer runs them drawing the tray image
//       anew from SVG at every change.
//
//   bench_lockcycles --app TIDYMOTE [--locks N] [--figures FILE]
//       The real app, driven from outside in the session this runs in (X11, or Wayland
//       through the tests' injector): N trackpad locks, then N screen locks (100 of each
//       by default), each asked for as a user would (`tidymote tidymote://lock/MODE`) and
//       ended by holding Unlock. The app's resident memory (smaps_rollup's Rss), its open
//       descriptors and its mappings after lock 20 and after lock N of each mode give the
//       growth per lock once the first locks have built what later ones reuse. Memory comes
//       in pages: over 80 locks one page is 0.05 KiB a lock. Its private memory is shown
//       too, but moves with what other processes happen to map of the same libraries.
//
//   bench_lockcycles --side-by-side FILE...
//       The figures that --figures wrote, one column a session.

#include "AppDelegate.h"
#include "AppSettings.h"
#include "Appearance.h"
#include "BenchApp.h"
#include "FakeEventTap.h"
#include "LockController.h"
#include "ProcStats.h"
#include "Samples.h"
#include "Spawned.h"
#include "Symbols.h"
#include "WaylandInput.h"
#include "XInput.h"

#include <QApplication>
#include <QEventLoop>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <map>
#include <string>
#include <thread>
#include <vector>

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

int inProcess(int argc, char* argv[]) {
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

namespace {

// The real app's locks, driven from outside.
class RealAppCycles {
public:
    RealAppCycles(const std::string& tidymote, int locks) : app_(tidymote), locks_(locks) {}

    // Figures as "name\tvalue" lines, in order; empty when the run failed.
    std::vector<std::pair<std::string, std::string>> run() {
        wayland_ = QGuiApplication::platformName() == QLatin1String("wayland");
        session_ = wayland_ ? "Wayland (" + WaylandInput::compositor().toStdString() + ")" : std::string("X11 (Xvfb)");
        app_.writeSettings(false, {}, "lock.length=600\n");
        Spawned app;
        if (!app_.start(app, log("app.log"), {"TIDYMOTE_LOG=debug"}))
            return {};
        // The card goes where the pointer is.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        movePointer(screen.center());
        std::vector<std::pair<std::string, std::string>> figures{{"session", session_}};
        for (LockMode mode : {LockMode(LockMode::keyboardAndTrackpad), LockMode(LockMode::screen)}) {
            const std::string name = urlName(mode);
            const QPoint unlock = BenchApp::unlockPoint(mode, screen.center());
            Checkpoint settled, last;
            for (int lock = 1; lock <= locks_; ++lock) {
                if (!lockOnce(app, mode) || !unlockOnce(app, unlock)) {
                    std::fprintf(stderr, "bench_lockcycles: %s lock %d failed; the app said:\n%s\n",
                                 name.c_str(), lock, tail(app.output()).c_str());
                    return {};
                }
                if (lock == settled_)
                    settled = checkpoint(app.pid());
            }
            last = checkpoint(app.pid());
            const double locks = locks_ - settled_;
            const auto perLock = [&](long long a, long long b) { return Samples::format("%+.2f KiB", double(b - a) / locks); };
            std::printf("%s, %s locks %d to %d: RSS %lld -> %lld KiB, private %lld -> %lld KiB, "
                        "descriptors %lld -> %lld, mappings %lld -> %lld, threads %lld -> %lld\n",
                        session_.c_str(), name.c_str(), settled_, locks_, settled.rss, last.rss, settled.priv,
                        last.priv, settled.fds, last.fds, settled.maps, last.maps, settled.threads, last.threads);
            std::fflush(stdout);
            figures.push_back({name + " locks", std::to_string(locks_) + " (growth from lock " + std::to_string(settled_) + ")"});
            figures.push_back({name + ": RSS per lock", perLock(settled.rss, last.rss)});
            figures.push_back({name + ": private per lock", perLock(settled.priv, last.priv) + " (shared pages vary)"});
            figures.push_back({name + ": descriptors", std::to_string(settled.fds) + " -> " + std::to_string(last.fds)});
            figures.push_back({name + ": mappings", std::to_string(settled.maps) + " -> " + std::to_string(last.maps)});
        }
        return figures;
    }

private:
    struct Checkpoint {
        long long rss = 0, priv = 0, fds = 0, maps = 0, threads = 0;
    };

    static long long entries(const std::string& path) {
        std::error_code error;
        long long n = 0;
        for (auto it = std::filesystem::directory_iterator(path, error); !error && it != std::filesystem::directory_iterator();
             it.increment(error))
            ++n;
        return n;
    }
    static long long lines(const std::string& path) {
        std::ifstream file(path);
        std::string line;
        long long n = 0;
        while (std::getline(file, line))
            ++n;
        return n;
    }
    // Once the app has settled after the lock it ended: its guardian gone (while that child
    // lives, the pages it shares with the app are not private), and the threads of Qt's
    // pool, which some lock's work started, expired (after 30 s idle), each taking its stack
    // and its heap arena with it.
    static Checkpoint checkpoint(pid_t pid) {
        waitFor([&] { return ProcStats::childNamed(pid, "tidymote-guard") == 0; }, 10'000);
        std::this_thread::sleep_for(std::chrono::seconds(32));
        ProcStats::waitQuiet(pid, 500, 10'000);
        return {ProcStats::residentKiB(pid), ProcStats::privateKiB(pid), entries(ProcStats::dir(pid) + "/fd"),
                lines(ProcStats::dir(pid) + "/maps"), entries(ProcStats::dir(pid) + "/task")};
    }

    static std::string urlName(LockMode mode) { return mode == LockMode::screen ? "screen" : "trackpad"; }

    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
            ++n;
        return n;
    }
    static std::string tail(const std::string& text) { return text.size() > 2000 ? text.substr(text.size() - 2000) : text; }
    static bool waitFor(const std::function<bool()>& done, int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    std::string log(const char* name) const { return temp_.filePath(QString::fromUtf8(name)).toStdString(); }

    bool lockOnce(Spawned& app, LockMode mode) {
        const int before = count(app.output(), "blocking input: ");
        Spawned request;
        if (!request.start(app_.request("tidymote://lock/" + urlName(mode)), app_.environment(),
                           log("request.log")))
            return false;
        request.waitForExit(10'000);
        if (!waitFor([&] { return count(app.output(), "blocking input: ") > before; }, 10'000))
            return false;
        // The card shown, and its first seconds drawn.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return true;
    }

    // A press that the session lost (the injector failing now and then under load) is
    // made again.
    bool unlockOnce(Spawned& app, QPoint at) {
        const int before = count(app.output(), "input unblocked");
        const int ms = int(LockSession::holdToUnlock * 1000) + 300;
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (wayland_)
                WaylandInput::pressFor(at, ms);
            else
                XInput::xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.05",
                                 "mousedown", "1", "sleep", QString::number(ms / 1000.0), "mouseup", "1"});
            if (waitFor([&] { return count(app.output(), "input unblocked") > before; }, 5000))
                return true;
        }
        return false;
    }

    void movePointer(QPoint at) const {
        if (wayland_)
            WaylandInput::moveTo(at);
        else
            XInput::moveTo(at);
    }

    BenchApp app_;
    const int locks_;
    const int settled_ = settled;
    bool wayland_ = false;
    std::string session_;
    QTemporaryDir temp_;
};

int realApp(int argc, char* argv[]) {
    std::string tidymote, figuresFile;
    int locks = 100;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--app")
            tidymote = value;
        else if (name == "--locks")
            locks = std::stoi(value);
        else if (name == "--figures")
            figuresFile = value;
    }
    if (tidymote.empty() || locks <= settled) {
        std::fprintf(stderr, "usage: bench_lockcycles --app TIDYMOTE [--locks N (> %d)] [--figures FILE]\n", settled);
        return 2;
    }
    AppSettings::registerDefaults();
    QApplication app(argc, argv);
    Appearance::installStyle();
    const auto figures = RealAppCycles(tidymote, locks).run();
    if (figures.empty())
        return 1;
    if (!figuresFile.empty()) {
        std::ofstream out(figuresFile);
        for (const auto& [name, value] : figures)
            out << name << '\t' << value << '\n';
    }
    return 0;
}

// Each file's figures in a column of its own, in the first file's order.
int sideBySide(int argc, char* argv[]) {
    std::vector<std::string> order;
    std::vector<std::map<std::string, std::string>> columns;
    for (int i = 2; i < argc; ++i) {
        std::ifstream file(argv[i]);
        std::map<std::string, std::string>& column = columns.emplace_back();
        std::string name, value;
        while (std::getline(file, name, '\t') && std::getline(file, value)) {
            if (std::find(order.begin(), order.end(), name) == order.end())
                order.push_back(name);
            column[name] = value;
        }
    }
    std::printf("\n== The real app's memory per lock, each lock ended by holding Unlock (target <= 0.1 KiB a lock)\n");
    for (const std::string& name : order) {
        std::printf("%-28s", name.c_str());
        for (auto& column : columns)
            std::printf(" %-32s", column.count(name) ? column[name].c_str() : "-");
        std::printf("\n");
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--side-by-side")
        return sideBySide(argc, argv);
    if (first == "--app")
        return realApp(argc, argv);
    return inProcess(argc, argv);
}
