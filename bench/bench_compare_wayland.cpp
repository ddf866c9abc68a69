// What the real app's three locks cost on a Wayland compositor, next to a bare layer-shell
// locker (bench_layer_floor), the same locker showing a countdown (bench_layer_floor
// --countdown: one digit's cell of a card-sized subsurface drawn and committed once a
// second, the least a lock that shows its time left can do) and, where it is installed and
// can lock there, swaylock; every figure from outside the processes, measured the same way
// for each. The bare locker never draws after it starts, so the idle figures of anything
// that shows a countdown are held against the countdown floor too; the keyboard and pointer
// locks, whose clear covers leave the desktop for the compositor to draw, are held for the
// compositor's CPU against that floor with clear covers as well (--clear). Run through
// bench/compare-wayland, which starts the private sessions (sway, KWin, and X for the
// X11 figures these are held against); see there. The figures:
//
//   request to held     the app: exec of `tidymote tidymote://lock/MODE` with the app
//                       running (its second lock; the first is shown apart); the peers:
//                       their exec; each until a witness client (Tests/helpers/wlwitness) hears
//                       its keyboard leave.
//   idle                over S seconds without input: CPU (schedstat) and context switches
//                       (voluntary and involuntary) of every thread; the app's guardian
//                       apart. The compositor's CPU caused: its CPU over the window minus
//                       over a window as long, in the same round, with nothing locked.
//   per blocked key     CPU of the subject and of the compositor while K keys are typed
//                       through the tests' injector (Tests/helpers/wlinject) at full speed, until
//                       the subject has gone quiet plus 300 ms, divided by K.
//   memory              private pages (smaps_rollup) of the subject at the end of the idle
//                       window, the app's guardian apart; and what a fresh app keeps after
//                       its first lock has ended and it has settled, over what it held
//                       before that lock.
//
// Every subject runs once per round, in an order that turns from round to round; each
// figure is the median over the rounds. A figure that could not be taken says so.

#include "Samples.h"
#include "AppSettings.h"
#include "Appearance.h"
#include "BenchApp.h"
#include "LockSession.h"
#include "ProcStats.h"
#include "Spawned.h"
#include "WaylandInput.h"
#include "WaylandWitness.h"

#include <wayland-client.h>

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using Samples::format;
using Samples::msBetween;
using ProcStats::waitQuiet;

std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string text;
    std::getline(file, text);
    return text;
}

// The samples of one figure over the rounds.
struct Series {
    std::vector<double> values;
    void add(double value) { values.push_back(value); }
    bool empty() const { return values.empty(); }
    double median() const { return Samples::median(values); }
};

// Every figure of one subject.
struct Figures {
    Series latency, firstLatency, cpuPercent, wakeups, guardianPercent, guardianWakeups, compositorCaused,
        cpuPerKeyNs, compositorPerKeyNs, privateKiB, privateDirtyKiB, guardianPrivateKiB, keptKiB;
    int leakedKeys = 0;
};

struct Subject {
    enum Kind { app, floor, countdownFloor, clearCountdownFloor, swaylock } kind;
    LockMode mode = LockMode::screen;
    std::string name;
    Figures figures;
};

struct Options {
    std::string tidymote, floor, x11Figures, table;
    int idleSeconds = 30;
    int rounds = 5;
    int keys = 2000; // wtype, the keyboard on sway, types some 200 a second here
};

class CompareWayland {
public:
    explicit CompareWayland(Options options) : o_(std::move(options)), app_(o_.tidymote) {}

    int run() {
        compositorName_ = WaylandInput::compositor().toStdString();
        loadBefore_ = loadAverage();
        compositor_ = compositorPid();
        if (!compositor_) {
            std::fprintf(stderr, "compare-wayland: cannot tell the compositor's process\n");
            return 1;
        }
        std::printf("%s, pid %d; %d rounds, idle windows of %d s, %d keys\n", compositorName_.c_str(),
                    int(compositor_), o_.rounds, o_.idleSeconds, o_.keys);
        readX11Figures();
        // Locks long enough to outlast every window.
        app_.writeSettings(false, {}, "lock.length=600\n");
        if (!witness_.start(0)) {
            std::fprintf(stderr, "compare-wayland: the witness did not start with the keyboard\n");
            return 1;
        }
        // The pointer on the witness's output: the app puts its card where the pointer is.
        WaylandInput::moveTo(witness_.center());

        for (LockMode mode : LockMode::allCases())
            subjects_.push_back({Subject::app, mode, "tidymote " + modeName(mode), {}});
        subjects_.push_back({Subject::floor, LockMode::screen, "bare locker", {}});
        subjects_.push_back({Subject::countdownFloor, LockMode::screen, "bare locker with a countdown", {}});
        subjects_.push_back({Subject::clearCountdownFloor, LockMode::keyboard,
                             "bare locker with a countdown, clear covers", {}});
        findSwaylock();
        if (swaylockMissing_.empty())
            subjects_.push_back({Subject::swaylock, LockMode::screen, "swaylock", {}});

        for (int round = 0; round < o_.rounds; ++round) {
            std::printf("round %d: a window with nothing locked, %d s\n", round + 1, o_.idleSeconds);
            std::fflush(stdout);
            waitQuiet(compositor_, 300, 3000);
            const Window nothing = idleWindow({compositor_});
            baselinePercent_ = nothing.percent(compositor_);
            for (size_t i = 0; i < subjects_.size(); ++i) {
                Subject& subject = subjects_[(i + size_t(round)) % subjects_.size()];
                std::printf("round %d: %s\n", round + 1, subject.name.c_str());
                std::fflush(stdout);
                if (!(subject.kind == Subject::app ? runApp(subject) : runPeer(subject)))
                    std::printf("  %s: this run was cut short; its missing figures show as such\n",
                                subject.name.c_str());
                if (!witness_.hasKeyboard() && !refocusWitness()) {
                    std::fprintf(stderr, "compare-wayland: the witness never got the keyboard back\n");
                    return 1;
                }
            }
        }
        loadAfter_ = loadAverage();
        const std::string table = tableText();
        std::printf("%s", table.c_str());
        std::fflush(stdout);
        if (!o_.table.empty()) {
            std::ofstream out(o_.table);
            out << table;
        }
        return 0;
    }

private:
    static std::string modeName(LockMode mode) {
        return mode == LockMode::keyboard ? "keyboard" : mode == LockMode::screen ? "screen" : "pointer";
    }
    static QString url(LockMode mode) {
        return QStringLiteral("tidymote://lock/")
               + (mode == LockMode::keyboard ? QStringLiteral("keyboard")
                  : mode == LockMode::screen ? QStringLiteral("screen")
                                             : QStringLiteral("trackpad"));
    }

    // The process at the other end of a Wayland connection.
    static pid_t compositorPid() {
        wl_display* display = wl_display_connect(nullptr);
        if (!display)
            return 0;
        const pid_t pid = ProcStats::peerOf(wl_display_get_fd(display));
        wl_display_disconnect(display);
        return pid;
    }

    void readX11Figures() {
        std::ifstream file(o_.x11Figures);
        std::string name, value;
        while (std::getline(file, name, '\t') && std::getline(file, value))
            x11_[name] = std::stod(value);
    }
    std::optional<double> x11(const std::string& name) const {
        const auto found = x11_.find(name);
        return found == x11_.end() ? std::nullopt : std::optional<double>(found->second);
    }

    std::string log(const std::string& name) const { return temp_.filePath(QString::fromStdString(name)).toStdString(); }

    // Runs `request` and answers how long until the witness lost the keyboard, in ms.
    std::optional<double> untilHeld(Spawned& request, const std::vector<std::string>& argv,
                                    const std::vector<std::string>& environment, const std::string& output) {
        const auto start = Clock::now();
        if (!request.start(argv, environment, output))
            return std::nullopt;
        const auto held = witness_.waitForKeyboard(false, 20'000);
        if (!held)
            return std::nullopt;
        return msBetween(start, *held);
    }

    std::optional<double> appLock(LockMode mode) {
        Spawned request;
        const auto ms = untilHeld(request, app_.request(url(mode).toStdString()), app_.environment(), log("request.log"));
        request.waitForExit(10'000);
        if (!ms)
            std::fprintf(stderr, "compare-wayland: the app's %s lock never took the keyboard\n", modeName(mode).c_str());
        return ms;
    }

    // Ends the app's lock through Unlock: a click, or a press held past the hold where the
    // pointer is locked too; true once the witness has the keyboard again.
    bool appUnlock(LockMode mode) {
        const QPoint at = BenchApp::unlockPoint(mode, witness_.center());
        if (mode.blocksPointer())
            WaylandInput::pressFor(at, int(LockSession::holdToUnlock * 1000) + 500);
        else
            WaylandInput::click(at);
        if (witness_.waitForKeyboard(true, 5000))
            return true;
        std::fprintf(stderr, "compare-wayland: Unlock at %d,%d did not end the %s lock\n", at.x(), at.y(),
                     modeName(mode).c_str());
        return false;
    }

    // Gives the witness the keyboard back with a click, where the compositor did not.
    bool refocusWitness() {
        WaylandInput::click(witness_.center());
        return witness_.waitForKeyboard(true, 5000).has_value();
    }

    using Window = ProcStats::Window;
    Window idleWindow(const std::vector<pid_t>& pids) const { return ProcStats::idleWindow(pids, o_.idleSeconds); }

    // The figures of a lock that holds the keyboard now: idle, memory, keys. `counted`, where
    // the subject says so, tells when every key has reached it.
    bool measureLocked(pid_t pid, Figures& figures, const std::function<bool()>& counted = {}) {
        std::this_thread::sleep_for(1s);
        waitQuiet(pid, 300, 5000);
        waitQuiet(compositor_, 300, 3000);
        const pid_t guardian = ProcStats::childNamed(pid, "tidymote-guard");
        std::vector<pid_t> watched{pid, compositor_};
        if (guardian)
            watched.push_back(guardian);
        const Window idle = idleWindow(watched);
        figures.cpuPercent.add(idle.percent(pid));
        figures.wakeups.add(idle.perSecond(pid));
        figures.compositorCaused.add(idle.percent(compositor_) - baselinePercent_);
        if (guardian) {
            figures.guardianPercent.add(idle.percent(guardian));
            figures.guardianWakeups.add(idle.perSecond(guardian));
            figures.guardianPrivateKiB.add(double(ProcStats::privateKiB(guardian)));
        }
        figures.privateKiB.add(double(ProcStats::privateKiB(pid)));
        figures.privateDirtyKiB.add(double(ProcStats::smapsKiB(pid, {"Private_Dirty"})));

        QCoreApplication::processEvents();
        const int leakedBefore = witness_.keyPresses();
        ProcStats::Tally subject(pid), compositor(compositor_);
        const auto start = Clock::now();
        // wtype, the keyboard on sway, takes some milliseconds a key there.
        const bool typed = WaylandInput::type(QString(o_.keys, QLatin1Char('a')), 0, 60'000 + 20 * o_.keys);
        const bool quiet = waitQuiet(pid, 200, 60'000);
        bool all = true;
        if (counted) {
            const auto deadline = Clock::now() + 10s;
            while (!(all = counted()) && Clock::now() < deadline)
                std::this_thread::sleep_for(5ms);
        }
        std::this_thread::sleep_for(300ms);
        subject.sample();
        compositor.sample();
        const double seconds = msBetween(start, Clock::now()) / 1000;
        QCoreApplication::processEvents();
        figures.leakedKeys += witness_.keyPresses() - leakedBefore;
        if (!typed || !quiet || !all) {
            std::fprintf(stderr, "compare-wayland: the keys were %s\n",
                         !typed ? "not typed" : !quiet ? "never done with" : "not all counted");
            return false;
        }
        figures.cpuPerKeyNs.add(double(subject.used().cpuNs) / o_.keys);
        figures.compositorPerKeyNs.add(double(compositor.used().cpuNs) / o_.keys);
        std::printf("  idle %.4f %% CPU, %.2f wake-ups/s, compositor %+.4f %%; %.0f KiB private; "
                    "keys: %.1f us, compositor %.1f us each, over %.1f s\n",
                    idle.percent(pid), idle.perSecond(pid), figures.compositorCaused.values.back(),
                    figures.privateKiB.values.back(), figures.cpuPerKeyNs.values.back() / 1000,
                    figures.compositorPerKeyNs.values.back() / 1000, seconds);
        std::fflush(stdout);
        return true;
    }

    // A fresh app: its first lock, what that leaves behind, then a second lock measured.
    bool runApp(Subject& subject) {
        Figures& figures = subject.figures;
        Spawned app;
        if (!app_.start(app, log("app.log")))
            return false;
        std::this_thread::sleep_for(1s);
        waitQuiet(app.pid(), 300, 5000);
        const long long before = ProcStats::privateKiB(app.pid());
        const auto first = appLock(subject.mode);
        if (!first)
            return false;
        figures.firstLatency.add(*first);
        std::this_thread::sleep_for(1s);
        if (!appUnlock(subject.mode))
            return false;
        std::this_thread::sleep_for(2s);
        waitQuiet(app.pid(), 500, 10'000);
        figures.keptKiB.add(double(ProcStats::privateKiB(app.pid()) - before));

        const auto second = appLock(subject.mode);
        if (!second)
            return false;
        figures.latency.add(*second);
        std::printf("  first lock %.1f ms, kept %+.0f KiB after it; second lock %.1f ms\n", *first,
                    figures.keptKiB.values.back(), *second);
        const bool measured = measureLocked(app.pid(), figures);
        return appUnlock(subject.mode) && measured;
    }

    std::vector<std::string> swaylockCommand() const { return {"swaylock", "--color", "000000"}; }

    bool runPeer(Subject& subject) {
        Spawned peer;
        const bool floor = subject.kind != Subject::swaylock;
        const std::string output = log(floor ? "floor.log" : "swaylock.log");
        std::vector<std::string> floorCommand{o_.floor, std::to_string(o_.keys)};
        if (subject.kind == Subject::countdownFloor || subject.kind == Subject::clearCountdownFloor)
            floorCommand.insert(floorCommand.begin() + 1, "--countdown");
        if (subject.kind == Subject::clearCountdownFloor)
            floorCommand.insert(floorCommand.begin() + 1, "--clear");
        const auto ms = floor ? untilHeld(peer, floorCommand, {}, output) : untilHeld(peer, swaylockCommand(), {}, output);
        bool measured = false;
        if (ms) {
            subject.figures.latency.add(*ms);
            std::printf("  exec to held %.1f ms\n", *ms);
            if (floor)
                measured = measureLocked(peer.pid(), subject.figures,
                                         [&] { return peer.output().find("counted") != std::string::npos; });
            else
                measured = measureLocked(peer.pid(), subject.figures);
        } else {
            std::fprintf(stderr, "compare-wayland: %s never took the keyboard:\n%s", subject.name.c_str(),
                         peer.output().c_str());
        }
        endPeer(subject, peer);
        return measured && witness_.waitForKeyboard(true, 5000).has_value();
    }

    // swaylock leaves the session locked when it is killed; SIGUSR1 unlocks it.
    static void endPeer(const Subject& subject, Spawned& peer) {
        if (subject.kind == Subject::swaylock && peer.running()) {
            ::kill(peer.pid(), SIGUSR1);
            peer.waitForExit(5000);
        }
        peer.stop();
    }

    // Whether swaylock can lock here: installed, and the compositor takes its protocols.
    void findSwaylock() {
        if (QStandardPaths::findExecutable(QStringLiteral("swaylock")).isEmpty()) {
            swaylockMissing_ = "not installed; measuring without it";
            std::printf("swaylock: %s\n", swaylockMissing_.c_str());
            return;
        }
        Subject trial{Subject::swaylock, LockMode::screen, "swaylock", {}};
        Spawned locker;
        if (!untilHeld(locker, swaylockCommand(), {}, log("swaylock.log"))) {
            locker.waitForExit(1000);
            std::string said = locker.output();
            said.erase(std::remove(said.begin(), said.end(), '\n'), said.end());
            swaylockMissing_ = "did not lock here (" + said.substr(0, 160) + "); measuring without it";
            std::printf("swaylock: %s\n", swaylockMissing_.c_str());
        }
        endPeer(trial, locker);
        if (!witness_.waitForKeyboard(true, 5000))
            refocusWitness();
    }

    // --- the table

    struct Row {
        std::string figure, app, peer, ratio, target, verdict, swaylock;
    };

    static std::string measured(const Series& series, const char* pattern, int rounds, double scale = 1) {
        if (series.empty())
            return "not measured";
        std::string text = format(pattern, series.median() * scale);
        if (int(series.values.size()) < rounds)
            text += " (" + std::to_string(series.values.size()) + "/" + std::to_string(rounds) + ")";
        return text;
    }
    static std::optional<double> ratio(const Series& of, const Series& to) {
        if (of.empty() || to.empty() || to.median() <= 0)
            return std::nullopt;
        return of.median() / to.median();
    }
    static std::string ratioText(std::optional<double> r) { return r ? format("%.2fx", *r) : "-"; }
    static std::string verdict(std::optional<bool> met) { return !met ? "n/a" : *met ? "PASS" : "FAIL"; }

    const Subject& floorSubject(Subject::Kind kind = Subject::floor) const {
        return *std::find_if(subjects_.begin(), subjects_.end(), [kind](const Subject& s) { return s.kind == kind; });
    }
    const Subject* swaylockSubject() const {
        const auto found =
            std::find_if(subjects_.begin(), subjects_.end(), [](const Subject& s) { return s.kind == Subject::swaylock; });
        return found == subjects_.end() ? nullptr : &*found;
    }
    std::string swaylockValue(Series Figures::*series, const char* pattern, double scale = 1) const {
        const Subject* swaylock = swaylockSubject();
        return swaylock ? measured(swaylock->figures.*series, pattern, o_.rounds, scale) : "-";
    }

    // A figure whose target is a ratio to the bare locker's (or, given `against`, to the
    // countdown floor's).
    Row againstFloor(const std::string& name, const Subject& app, Series Figures::*series, const char* pattern,
                     double scale, double limit, bool judged = true, Subject::Kind against = Subject::floor) const {
        const Series& mine = app.figures.*series;
        const Series& floor = floorSubject(against).figures.*series;
        const auto r = ratio(mine, floor);
        std::optional<bool> met;
        if (judged && r)
            met = *r <= limit;
        else if (judged && !mine.empty() && !floor.empty())
            met = mine.median() <= 0; // the floor's figure is nothing: so must this be
        // A peer that took nothing against a subject that took something: no finite ratio.
        const bool unbounded = !r && !mine.empty() && !floor.empty() && floor.median() <= 0 && mine.median() > 0;
        return {name, measured(mine, pattern, o_.rounds, scale), measured(floor, pattern, o_.rounds, scale),
                unbounded ? "inf" : ratioText(r),
                judged ? format(against == Subject::floor            ? "<= %.1fx bare"
                                : against == Subject::countdownFloor ? "<= %.1fx countdown floor"
                                                                     : "<= %.1fx clear floor",
                                limit)
                       : "(report)",
                judged ? verdict(met) : "",
                swaylockValue(series, pattern, scale)};
    }

    std::vector<Row> rows() const {
        std::vector<Row> rows;
        const int n = o_.rounds;
        const auto x11Cpu = x11("app-cpu-percent");
        const auto x11Private = x11("app-private-kib");
        for (const Subject& app : subjects_) {
            if (app.kind != Subject::app)
                continue;
            const Figures& f = app.figures;
            const std::string m = " [" + modeName(app.mode) + "]";
            rows.push_back(againstFloor("request -> input held" + m, app, &Figures::latency, "%.1f ms", 1, 1.5));
            rows.push_back({"  first lock of a fresh app" + m, measured(f.firstLatency, "%.1f ms", n), "", "", "", "", ""});

            // App CPU: against the bare locker and against the app's X11 screen lock.
            Row cpu = againstFloor("idle lock: app CPU" + m, app, &Figures::cpuPercent, "%.4f %%", 1, 2);
            const auto x11Ratio = x11Cpu && *x11Cpu > 0 && !f.cpuPercent.empty()
                                      ? std::optional<double>(f.cpuPercent.median() / *x11Cpu)
                                      : std::nullopt;
            cpu.target = "<= 2x bare, <= 1.5x X11";
            if (!x11Ratio)
                cpu.verdict = cpu.verdict == "FAIL" ? "FAIL" : "n/a";
            else if (cpu.verdict != "n/a")
                cpu.verdict = verdict(cpu.verdict == "PASS" && *x11Ratio <= 1.5);
            rows.push_back(cpu);
            Row cpuCountdown = againstFloor("  against the countdown floor" + m, app, &Figures::cpuPercent, "%.4f %%", 1,
                                            2, true, Subject::countdownFloor);
            cpuCountdown.app = cpuCountdown.swaylock = "";
            rows.push_back(cpuCountdown);
            rows.push_back({"  against X11's screen lock" + m, "",
                            x11Cpu ? format("%.4f %%", *x11Cpu) + " (X11)" : "X11 not measured", ratioText(x11Ratio),
                            "<= 1.5x X11", x11Ratio ? verdict(*x11Ratio <= 1.5) : "n/a", ""});
            rows.push_back({"  guardian CPU" + m, measured(f.guardianPercent, "%.4f %%", n), "", "", "", "", ""});

            Row wakes = againstFloor("idle lock: app wake-ups" + m, app, &Figures::wakeups, "%.2f /s", 1, 0, false);
            wakes.target = "<= 3 /s";
            wakes.verdict = verdict(f.wakeups.empty() ? std::nullopt : std::optional<bool>(f.wakeups.median() <= 3));
            rows.push_back(wakes);
            Row wakesCountdown = againstFloor("  against the countdown floor" + m, app, &Figures::wakeups, "%.2f /s", 1, 0,
                                              false, Subject::countdownFloor);
            wakesCountdown.app = wakesCountdown.swaylock = "";
            rows.push_back(wakesCountdown);
            rows.push_back({"  guardian wake-ups" + m, measured(f.guardianWakeups, "%.2f /s", n), "", "", "", "", ""});

            rows.push_back(againstFloor("idle lock: compositor CPU caused" + m, app, &Figures::compositorCaused,
                                        "%+.4f %%", 1, 1.5));
            Row causedCountdown = againstFloor("  against the countdown floor" + m, app, &Figures::compositorCaused,
                                               "%+.4f %%", 1, 1.5, true, Subject::countdownFloor);
            causedCountdown.app = causedCountdown.swaylock = "";
            rows.push_back(causedCountdown);
            // The keyboard and pointer locks leave the desktop in sight, which the compositor
            // then draws too: held also against a floor whose covers are as clear.
            if (!app.mode.blacksOutScreens()) {
                Row causedClear = againstFloor("  against the clear countdown floor" + m, app, &Figures::compositorCaused,
                                               "%+.4f %%", 1, 1.5, true, Subject::clearCountdownFloor);
                causedClear.app = causedClear.swaylock = "";
                rows.push_back(causedClear);
            }
            rows.push_back(againstFloor("app CPU per blocked key" + m, app, &Figures::cpuPerKeyNs, "%.1f us", 1e-3, 1.5));
            rows.push_back(againstFloor("compositor CPU per blocked key" + m, app, &Figures::compositorPerKeyNs,
                                        "%.1f us", 1e-3, 0, false));

            Row memory = againstFloor("app private memory while locked" + m, app, &Figures::privateKiB, "%.0f KiB", 1, 0,
                                      false);
            memory.peer = x11Private ? format("%.0f KiB", *x11Private) + " (X11)" : "X11 not measured";
            memory.ratio = x11Private && !f.privateKiB.empty() ? format("%+.0f KiB", f.privateKiB.median() - *x11Private)
                                                              : "-";
            memory.target = "<= X11 + 1024 KiB";
            memory.verdict = verdict(x11Private && !f.privateKiB.empty()
                                         ? std::optional<bool>(f.privateKiB.median() <= *x11Private + 1024)
                                         : std::nullopt);
            memory.swaylock += "; bare " + measured(floorSubject().figures.privateKiB, "%.0f KiB", n);
            rows.push_back(memory);
            // Clean private pages are mostly libraries no other process maps at the moment (the
            // guardian, forked from the app, shares those it maps): the dirty ones vary less.
            rows.push_back({"  of which Private_Dirty" + m, measured(f.privateDirtyKiB, "%.0f KiB", n), "", "", "", "",
                            ""});
            rows.push_back({"  guardian private memory" + m, measured(f.guardianPrivateKiB, "%.0f KiB", n),
                            x11("guardian-private-kib") ? format("%.0f KiB (X11)", *x11("guardian-private-kib")) : "",
                            "", "", "", ""});
            rows.push_back({"private memory kept after the first lock" + m, measured(f.keptKiB, "%+.0f KiB", n), "", "",
                            "<= 256 KiB",
                            verdict(f.keptKiB.empty() ? std::nullopt : std::optional<bool>(f.keptKiB.median() <= 256)),
                            ""});
            rows.push_back({"  keys that reached the witness" + m, std::to_string(f.leakedKeys), "", "", "", "", ""});
        }
        return rows;
    }

    std::string tableText() const {
        std::string text;
        const auto line = [&](const Row& r) {
            char buffer[512];
            std::snprintf(buffer, sizeof buffer, "%-52s %-18s %-24s %-10s %-24s %-5s %s\n", r.figure.c_str(),
                          r.app.c_str(), r.peer.c_str(), r.ratio.c_str(), r.target.c_str(), r.verdict.c_str(),
                          r.swaylock.c_str());
            text += buffer;
        };
        text += "\n== " + compositorName_ + ": medians of " + std::to_string(o_.rounds) + " rounds, idle windows of "
                + std::to_string(o_.idleSeconds) + " s, " + std::to_string(o_.keys) + " keys\n";
        text += "load average at the start: " + loadBefore_ + "; at the end: " + loadAfter_ + "\n";
        line({"figure", "tidymote", "peer (bare locker)", "ratio", "target", "", "swaylock"});
        for (const Row& row : rows())
            line(row);
        if (!swaylockMissing_.empty())
            text += "swaylock: " + swaylockMissing_ + "\n";
        if (x11_.empty())
            text += "X11: no figures (" + (o_.x11Figures.empty() ? std::string("none given") : o_.x11Figures)
                    + "); the rows held against them say n/a\n";
        else
            text += "X11: the app's idle screen lock, one window of " + format("%.0f s", x11("idle-seconds").value_or(0))
                    + " (bench_compare --only screen)\n";
        text += "Rows \"against the countdown floor\": the peer column is bench_layer_floor --countdown, which draws and\n"
                "commits one digit's cell of a card-sized subsurface once a second; \"against the clear countdown\n"
                "floor\": the same with transparent covers (--clear), as a keyboard or pointer lock's are.\n";
        text += "The bare locker's keys that reached the witness: " + std::to_string(floorSubject().figures.leakedKeys)
                + "; with a countdown: " + std::to_string(floorSubject(Subject::countdownFloor).figures.leakedKeys)
                + "; with a countdown and clear covers: "
                + std::to_string(floorSubject(Subject::clearCountdownFloor).figures.leakedKeys)
                + (swaylockSubject() ? "; swaylock's: " + std::to_string(swaylockSubject()->figures.leakedKeys) : "")
                + ".\n"
                  "Request to held: until the witness's keyboard leave. CPU: /proc/PID/task/*/schedstat; wake-ups:\n"
                  "voluntary + involuntary context switches of every thread; the compositor's CPU caused is over the\n"
                  "idle window minus over as long a window of the same round with nothing locked. Memory:\n"
                  "Private_Clean + Private_Dirty of smaps_rollup. (n/N): only n of N rounds gave the figure.\n";
        return text;
    }

    Options o_;
    std::string compositorName_, loadBefore_, loadAfter_, swaylockMissing_;
    pid_t compositor_ = 0;
    double baselinePercent_ = 0;
    std::map<std::string, double> x11_;
    std::vector<Subject> subjects_;
    WaylandWitness witness_;
    BenchApp app_;
    QTemporaryDir temp_;
};

} // namespace

int main(int argc, char* argv[]) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--tidymote")
            options.tidymote = value;
        else if (name == "--floor")
            options.floor = value;
        else if (name == "--x11-figures")
            options.x11Figures = value;
        else if (name == "--table")
            options.table = value;
        else if (name == "--idle-seconds")
            options.idleSeconds = std::stoi(value);
        else if (name == "--rounds")
            options.rounds = std::stoi(value);
        else if (name == "--keys")
            options.keys = std::stoi(value);
    }
    if (options.tidymote.empty() || options.floor.empty() || options.rounds < 1 || options.keys < 1) {
        std::fprintf(stderr, "usage: bench_compare_wayland --tidymote PATH --floor PATH [--x11-figures FILE] "
                             "[--table FILE] [--idle-seconds S] [--rounds N] [--keys K]\n");
        return 2;
    }
    AppSettings::registerDefaults();
    QApplication app(argc, argv);
    Appearance::installStyle();
    return CompareWayland(std::move(options)).run();
}
