// What a lock of the real app costs, next to a bare grabber (bench_grab_floor) and, where it
// is installed and can lock, xtrlock; every figure from outside the processes, measured
// the same way for each. Run through bench/compare, which starts the private X session;
// see there. The figures:
//
//   exec to grab held   a bare grabber: exec until a probe's XGrabKeyboard answers
//                       AlreadyGrabbed; the app: exec of `tidymote tidymote://lock/keyboard`
//                       with the app running until the same; xtrlock: exec until the same.
//   screen lock shown   an Open call on the app's bus name until MapNotify of the card and
//                       of covers over the whole root, seen by a client selecting
//                       SubstructureNotify on the root; every lock after the first.
//   idle                over N seconds without input: context switches (voluntary and
//                       involuntary, every thread) and CPU (schedstat, every thread); the X
//                       server's are its own over the window minus those over a window as
//                       long without a lock (the app running unlocked, or nothing running
//                       for the peers).
//   per blocked key     CPU taken for K keys typed through XTEST at full speed, until the
//                       subject has handled them (the app answers a _NET_WM_PING to its
//                       card, the floor prints "counted", xtrlock goes quiet), plus 300 ms.
//   memory              private pages (smaps_rollup) of the app and its guardian, and the X
//                       server's private pages and resident set, a screen lock against the
//                       same app idle after a lock.
//   update check        the app's private pages, settled after a launch that checked a
//                       local feed, against a launch with automatic checks off.
//
// --figures FILE also writes the idle screen lock's figures there, one "name<TAB>value" a
// line, for bench/compare-wayland to set the Wayland locks beside.

#include "Samples.h"
#include "Appearance.h"
#include "AppSettings.h"
#include "BenchApp.h"
#include "FeedServer.h"
#include "HoldButton.h"
#include "LockCard.h"
#include "ProcStats.h"
#include "SingleInstance.h"
#include "Spawned.h"
#include "XWatch.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLayout>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <thread>
#include <vector>

namespace {

using Samples::median;

// Runs the Qt event loop (the feed server, D-Bus answers) for a while.
void spin(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

using Clock = XWatch::Clock;
using namespace std::chrono_literals;

constexpr xcb_keycode_t keycode = 38; // "a"

using Samples::format;
using Samples::msBetween;
using ProcStats::waitQuiet;

struct Row {
    std::string figure, app, floor, xtrlock, target, verdict;
};

struct Options {
    std::string tidymote, floor;
    int idleSeconds = 30;
    int rounds = 7;
    int keys = 5000;
    std::string xtrlockUser;
    // Groups of figures to measure (launch, screen, keys, update), comma-separated; all
    // when empty.
    std::string only;
    // Prints each window's use thread by thread.
    bool threads = false;
    // Where the idle screen lock's figures go as well; nowhere when empty.
    std::string figures;
};

class Compare {
public:
    explicit Compare(Options options) : o_(std::move(options)), app_(o_.tidymote) {}

    int run() {
        if (!x_.open()) {
            std::fprintf(stderr, "compare: no X display\n");
            return 1;
        }
        server_ = ProcStats::peerOf(x_.fd());
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x_.connection())).data;
        rootWidth_ = screen->width_in_pixels;
        std::printf("X server pid %d, root %dx%d\n", server_, screen->width_in_pixels, screen->height_in_pixels);
        unlockOffset_ = unlockOffset();
        app_.writeSettings(false);
        findXtrlock();

        if (wanted("launch"))
            launchFigures();
        if (wanted("screen")) {
            peerIdleFigures();
            screenLockFigures();
        }
        if (wanted("keys"))
            keyFigures();
        if (wanted("update"))
            updateCheckFigures();
        printTable();
        if (!o_.figures.empty() && !writeFigures())
            std::fprintf(stderr, "compare: could not write %s\n", o_.figures.c_str());
        return failed_ ? 1 : 0;
    }

private:
    // Where Unlock sits on the card: a card laid out here, as the app lays out its own.
    static QPoint unlockOffset() {
        Appearance::installStyle();
        LockCard card;
        card.configure(LockMode::screen);
        card.layout()->activate();
        return card.unlockButton->geometry().center();
    }

    std::vector<std::string> appEnvironment() const { return app_.environment(); }
    std::string log(const char* name) const { return temp_.filePath(QString::fromUtf8(name)).toStdString(); }

    bool startApp(Spawned& app) { return app_.start(app, log("app.log")); }

    // Hands a URL to the running app, the way a second `tidymote URL` does, without
    // waiting for the answer.
    static void open(const QString& url) {
        QDBusMessage call = QDBusMessage::createMethodCall(SingleInstance::serviceName, SingleInstance::objectPath,
                                                           SingleInstance::interfaceName, QStringLiteral("Open"));
        call << QStringList{url} << QVariantMap();
        QDBusConnection::sessionBus().asyncCall(call);
    }

    void findXtrlock() {
        if (QStandardPaths::findExecutable(QStringLiteral("xtrlock")).isEmpty()) {
            xtrlockMissing_ = "xtrlock is not installed";
            return;
        }
        Spawned trial;
        trial.start(xtrlockCommand(), {}, log("xtrlock.log"));
        if (!x_.waitForGrab(true, 5000, [&] { return trial.running(); })) {
            trial.waitForExit(1000);
            xtrlockMissing_ = "xtrlock did not lock: " + QString::fromStdString(trial.output()).trimmed().toStdString();
        }
        trial.stop();
        x_.waitForGrab(false, 5000);
    }
    std::vector<std::string> xtrlockCommand() const {
        if (o_.xtrlockUser.empty())
            return {"xtrlock"};
        return {"setpriv", "--reuid=" + o_.xtrlockUser, "--regid=" + o_.xtrlockUser, "--init-groups", "xtrlock"};
    }
    bool haveXtrlock() const { return xtrlockMissing_.empty(); }

    bool wanted(const std::string& group) const {
        return o_.only.empty() || ("," + o_.only + ",").find("," + group + ",") != std::string::npos;
    }

    // Exec to the keyboard grab held, in ms; nothing when it never held.
    std::optional<double> execToGrab(const std::vector<std::string>& argv, Spawned& process,
                                     const std::vector<std::string>& environment = {}) {
        const auto start = Clock::now();
        if (!process.start(argv, environment, log("exec.log")))
            return std::nullopt;
        const auto held = x_.waitForGrab(true, 20'000);
        if (!held)
            return std::nullopt;
        return msBetween(start, *held);
    }

    void launchFigures() {
        std::vector<double> floor, handOver, cold, xtrlock;
        for (int round = 0; round < o_.rounds; ++round) {
            {
                Spawned grabber;
                if (auto ms = execToGrab({o_.floor, "1000000000"}, grabber))
                    floor.push_back(*ms);
            }
            x_.waitForGrab(false, 5000);
            {
                Spawned app, second;
                if (startApp(app)) {
                    if (auto ms = execToGrab({o_.tidymote, "tidymote://lock/keyboard"}, second, appEnvironment()))
                        handOver.push_back(*ms);
                    second.waitForExit(10'000);
                }
            }
            x_.waitForGrab(false, 5000);
            {
                // No app running: the URL starts it.
                Spawned app;
                if (auto ms = execToGrab({o_.tidymote, "tidymote://lock/keyboard"}, app, appEnvironment()))
                    cold.push_back(*ms);
            }
            x_.waitForGrab(false, 5000);
            if (haveXtrlock()) {
                Spawned locker;
                if (auto ms = execToGrab(xtrlockCommand(), locker))
                    xtrlock.push_back(*ms);
                locker.stop();
                x_.waitForGrab(false, 5000);
            }
            std::printf("exec to grab held, round %d: floor %.1f ms, app hand-over %.1f ms, app cold %.1f ms, xtrlock %.1f ms\n",
                        round + 1, floor.empty() ? -1 : floor.back(), handOver.empty() ? -1 : handOver.back(),
                        cold.empty() ? -1 : cold.back(), xtrlock.empty() ? -1 : xtrlock.back());
            std::fflush(stdout);
        }
        const double ratio = median(handOver) / median(floor);
        const bool complete = int(handOver.size()) == o_.rounds && int(floor.size()) == o_.rounds;
        addRow({"exec of `tidymote URL` (app running) to grab held",
                format("%.1f ms", median(handOver)) + format(" = %.2fx floor", ratio),
                format("%.1f ms", median(floor)), xtrlockValue(format("%.1f ms", median(xtrlock))),
                "<= 2x the floor", verdict(complete && ratio <= 2)});
        addRow({"  exec of `tidymote URL`, no app running, to grab held",
                format("%.1f ms", median(cold)) + format(" = %.2fx floor", median(cold) / median(floor)), "", "", "", ""});
    }

    // Waits for the card and covers over the whole root to be mapped since `start`; the
    // moment the last of them was, or nothing.
    std::optional<Clock::time_point> waitForShown(bool covers, int timeoutMs) {
        size_t next = 0;
        int coveredWidth = 0;
        std::optional<Clock::time_point> last;
        card_ = 0;
        const bool shown = x_.waitUntil([&] {
            for (; next < x_.changes().size(); ++next) {
                const XWatch::Change change = x_.changes()[next];
                if (!change.mapped)
                    continue;
                const XWatch::Size size = x_.size(change.window);
                if (size.width == LockCard::width && size.height == LockCard::height)
                    card_ = change.window;
                else if (size.width >= LockCard::width * 2)
                    coveredWidth += size.width;
                else
                    continue;
                last = std::max(last.value_or(change.at), change.at);
            }
            return card_ && (!covers || coveredWidth >= rootWidth_);
        }, timeoutMs);
        return shown ? last : std::nullopt;
    }

    // Ends the app's lock through its Unlock button: a click, or (`hold`) a press held
    // until the card goes away, which is how a pointer lock ends.
    bool unlock(bool hold) {
        const auto [x, y] = x_.origin(card_);
        x_.moveTo(x + unlockOffset_.x(), y + unlockOffset_.y());
        x_.forget();
        x_.button(true);
        if (!hold)
            x_.button(false);
        const bool gone = x_.waitUntil([&] {
            for (const XWatch::Change& change : x_.changes())
                if (change.window == card_ && !change.mapped)
                    return true;
            return false;
        }, 10'000);
        x_.button(false);
        x_.waitForGrab(false, 5000);
        std::this_thread::sleep_for(100ms);
        if (!gone)
            std::fprintf(stderr, "compare: the lock did not end through Unlock\n");
        return gone;
    }

    using Window = ProcStats::Window;
    Window idleWindow(const std::vector<pid_t>& pids) {
        return ProcStats::idleWindow(pids, o_.idleSeconds, o_.threads ? stdout : nullptr);
    }

    struct Memory {
        long long app = 0, guardian = 0, server = 0, serverRss = 0;
    };
    Memory memory(pid_t app) const {
        const pid_t guardian = ProcStats::childNamed(app, "tidymote-guard");
        return {ProcStats::privateKiB(app), guardian ? ProcStats::privateKiB(guardian) : 0,
                ProcStats::privateKiB(server_), ProcStats::residentKiB(server_)};
    }

    void screenLockFigures() {
        Spawned app;
        if (!startApp(app)) {
            failed_ = true;
            return;
        }
        std::vector<double> shown, appAdded, guardianAdded, serverAdded, serverRssAdded, totalAdded;
        for (int round = 0; round <= o_.rounds; ++round) {
            waitQuiet(app.pid(), 300, 3000);
            const Memory idle = memory(app.pid());
            x_.forget();
            const auto start = Clock::now();
            open(QStringLiteral("tidymote://lock/screen"));
            const auto at = waitForShown(true, 10'000);
            if (!at) {
                std::fprintf(stderr, "compare: the screen lock never showed:\n%s", app.output().c_str());
                failed_ = true;
                return;
            }
            const double ms = msBetween(start, *at);
            if (round == 0)
                addRow({"screen lock, first: request to covers and card mapped", format("%.1f ms", ms), "", "", "", ""});
            else
                shown.push_back(ms);
            std::printf("screen lock %d: request to covers and card mapped %.1f ms\n", round + 1, ms);
            std::fflush(stdout);
            if (round > 0) {
                std::this_thread::sleep_for(1s);
                const Memory locked = memory(app.pid());
                appAdded.push_back(double(locked.app - idle.app));
                guardianAdded.push_back(double(locked.guardian - idle.guardian));
                serverAdded.push_back(double(locked.server - idle.server));
                serverRssAdded.push_back(double(locked.serverRss - idle.serverRss));
                totalAdded.push_back(appAdded.back() + guardianAdded.back() + serverAdded.back());
            }
            if (!unlock(true)) {
                failed_ = true;
                return;
            }
        }
        addRow({"screen lock, after the first: request to covers and card mapped",
                format("median %.1f ms", median(shown)), "", "", "<= 15 ms median", verdict(median(shown) <= 15)});

        const double total = median(totalAdded);
        addRow({"screen lock: app + guardian + X server private memory over idle",
                format("%+.0f KiB", total) + format(" (max %+.0f KiB)", *std::max_element(totalAdded.begin(), totalAdded.end())),
                "", "", "<= 1024 KiB", verdict(total <= 1024)});
        addRow({"  of which app / guardian / X server",
                format("%+.0f", median(appAdded)) + format(" / %+.0f", median(guardianAdded))
                    + format(" / %+.0f KiB", median(serverAdded)) + format(" (X server RSS %+.0f KiB)", median(serverRssAdded)),
                "", "", "", ""});

        // The same app idle without a lock, then with a screen lock, as long each.
        waitQuiet(app.pid(), 300, 5000);
        std::printf("idle window without a lock, %d s\n", o_.idleSeconds);
        std::fflush(stdout);
        const Window unlocked = idleWindow({app.pid(), server_});

        x_.forget();
        open(QStringLiteral("tidymote://lock/screen"));
        if (!waitForShown(true, 10'000)) {
            failed_ = true;
            return;
        }
        std::this_thread::sleep_for(1s);
        const pid_t lockGuardian = ProcStats::childNamed(app.pid(), "tidymote-guard");
        std::printf("idle window with a screen lock, %d s\n", o_.idleSeconds);
        std::fflush(stdout);
        std::vector<pid_t> watched{app.pid(), server_};
        if (lockGuardian)
            watched.push_back(lockGuardian);
        const Window locked = idleWindow(watched);
        const Memory lockedMemory = memory(app.pid());

        const double appWakes = locked.perSecond(app.pid());
        const double serverWakes = locked.perSecond(server_) - unlocked.perSecond(server_);
        const double cpu = locked.percent(app.pid());
        addRow({"idle screen lock: app wake-ups",
                format("%.2f /s", appWakes) + format(" (unlocked %.2f /s)", unlocked.perSecond(app.pid())),
                format("%.2f /s", floorIdle_.perSecond), xtrlockValue(format("%.2f /s", xtrlockIdle_.perSecond)),
                "<= 3 /s", verdict(appWakes <= 3)});
        if (lockGuardian)
            addRow({"idle screen lock: guardian (tidymote-guard) wake-ups",
                    format("%.2f /s", locked.perSecond(lockGuardian)), "", "", "", ""});
        else
            addRow({"idle screen lock: guardian (tidymote-guard)", "not found", "", "", "", ""});
        addRow({"idle screen lock: X server wake-ups caused", format("%+.2f /s", serverWakes),
                format("%+.2f /s", floorIdle_.serverPerSecond), xtrlockValue(format("%+.2f /s", xtrlockIdle_.serverPerSecond)),
                "<= 2 /s", verdict(serverWakes <= 2)});
        addRow({"idle screen lock: app CPU", format("%.4f %% of a core", cpu), format("%.4f %%", floorIdle_.percent),
                xtrlockValue(format("%.4f %%", xtrlockIdle_.percent)), "<= 0.05 %", verdict(cpu <= 0.05)});
        if (lockGuardian)
            addRow({"idle screen lock: guardian CPU", format("%.4f %% of a core", locked.percent(lockGuardian)), "",
                    "", "", ""});
        addRow({"idle screen lock: app / guardian private memory",
                format("%.0f KiB", double(lockedMemory.app)) + format(" / %.0f KiB", double(lockedMemory.guardian)), "",
                "", "", ""});
        figures_ = {{"idle-seconds", format("%.1f", locked.seconds)},
                    {"app-cpu-percent", format("%.6f", cpu)},
                    {"app-wakeups-per-second", format("%.3f", appWakes)},
                    {"app-private-kib", std::to_string(lockedMemory.app)}};
        if (lockGuardian)
            figures_.push_back({"guardian-private-kib", std::to_string(lockedMemory.guardian)});
        addRow({"idle screen lock: X server CPU caused",
                format("%+.4f %% of a core", locked.percent(server_) - unlocked.percent(server_)),
                format("%+.4f %%", floorIdle_.serverPercent), xtrlockValue(format("%+.4f %%", xtrlockIdle_.serverPercent)),
                "", ""});
        unlock(true);
    }

    // CPU per key of the app in a keyboard lock with its card shown.
    double appCpuPerKey(Spawned& app) {
        x_.forget();
        open(QStringLiteral("tidymote://lock/keyboard"));
        if (!x_.waitForGrab(true, 10'000) || !waitForShown(false, 10'000)) {
            std::fprintf(stderr, "compare: the keyboard lock did not start\n");
            return -1;
        }
        waitQuiet(app.pid(), 200, 3000);
        ProcStats::Tally tally(app.pid());
        x_.keys(keycode, o_.keys);
        x_.sync();
        const bool handled = x_.ping(card_, 60'000);
        if (!handled)
            std::fprintf(stderr, "compare: the app never answered a ping after the keys\n");
        std::this_thread::sleep_for(300ms);
        tally.sample();
        const long long used = tally.used().cpuNs;
        if (o_.threads)
            tally.print(stdout);
        unlock(false);
        return handled ? double(used) / o_.keys : -1;
    }

    // CPU per key of a peer holding the grab; `handled` says when it has seen every key.
    double peerCpuPerKey(Spawned& peer, const std::function<bool()>& handled) {
        if (!x_.waitForGrab(true, 10'000))
            return -1;
        waitQuiet(peer.pid(), 200, 3000);
        ProcStats::Tally tally(peer.pid());
        x_.keys(keycode, o_.keys);
        x_.sync();
        const auto deadline = Clock::now() + 60s;
        while (!handled() && Clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(300ms);
        tally.sample();
        if (o_.threads)
            tally.print(stdout);
        return double(tally.used().cpuNs) / o_.keys;
    }

    void keyFigures() {
        std::vector<double> app, floor, xtrlock;
        Spawned running;
        if (!startApp(running)) {
            failed_ = true;
            return;
        }
        for (int round = 0; round < 3; ++round) {
            if (const double ns = appCpuPerKey(running); ns >= 0)
                app.push_back(ns);
            {
                Spawned grabber;
                grabber.start({o_.floor, std::to_string(o_.keys)}, {}, log("floor.log"));
                floor.push_back(peerCpuPerKey(grabber, [&] { return grabber.output().find("counted") != std::string::npos; }));
            }
            x_.waitForGrab(false, 5000);
            if (haveXtrlock()) {
                Spawned locker;
                locker.start(xtrlockCommand(), {}, log("xtrlock.log"));
                xtrlock.push_back(peerCpuPerKey(locker, [&] { return waitQuiet(locker.pid(), 200, 10'000); }));
                locker.stop();
                x_.waitForGrab(false, 5000);
            }
            std::printf("CPU per key, round %d: app %.1f us, floor %.1f us, xtrlock %.1f us\n", round + 1,
                        app.empty() ? -1 : app.back() / 1000, floor.back() / 1000,
                        xtrlock.empty() ? -1 : xtrlock.back() / 1000);
            std::fflush(stdout);
        }
        const double ratio = median(app) / median(floor);
        addRow({"CPU per blocked key (keyboard lock, card shown)",
                format("%.1f us", median(app) / 1000) + format(" = %.2fx floor", ratio),
                format("%.1f us", median(floor) / 1000), xtrlockValue(format("%.1f us", median(xtrlock) / 1000)),
                "<= 1.3x the floor", verdict(app.size() == 3 && ratio <= 1.3)});
    }

    struct PeerIdle {
        double perSecond = -1, percent = -1, serverPerSecond = 0, serverPercent = 0;
    };
    // The peers holding the grab and idle; the X server's figures against as long a
    // window with nothing running.
    void peerIdleFigures() {
        std::printf("idle windows for the peers, %d s each\n", o_.idleSeconds);
        std::fflush(stdout);
        const Window nothing = idleWindow({server_});
        const auto idle = [&](Spawned& peer, PeerIdle& result) {
            if (!x_.waitForGrab(true, 10'000))
                return;
            std::this_thread::sleep_for(500ms);
            const Window window = idleWindow({peer.pid(), server_});
            result = {window.perSecond(peer.pid()), window.percent(peer.pid()),
                      window.perSecond(server_) - nothing.perSecond(server_),
                      window.percent(server_) - nothing.percent(server_)};
        };
        {
            Spawned grabber;
            grabber.start({o_.floor, "1000000000"}, {}, log("floor.log"));
            idle(grabber, floorIdle_);
        }
        x_.waitForGrab(false, 5000);
        if (haveXtrlock()) {
            Spawned locker;
            locker.start(xtrlockCommand(), {}, log("xtrlock.log"));
            idle(locker, xtrlockIdle_);
        }
        x_.waitForGrab(false, 5000);
    }

    // Private memory of an app launched and settled, with or without its update check.
    std::optional<long long> settledPrivate(bool checks, FeedServer& feed) {
        app_.writeSettings(checks, checks ? feed.url("/feed.json") : QString());
        const qsizetype asked = feed.requests().size();
        Spawned app;
        if (!startApp(app))
            return std::nullopt;
        if (checks) {
            // Checked once the feed was read and the process that read it has gone.
            const auto deadline = Clock::now() + 20s;
            while (feed.requests().size() == asked || ProcStats::childNamed(app.pid(), "tidymote")) {
                if (Clock::now() > deadline)
                    return std::nullopt;
                spin(10);
            }
        }
        spin(3000);
        waitQuiet(app.pid(), 300, 5000);
        return ProcStats::privateKiB(app.pid());
    }

    void updateCheckFigures() {
        FeedServer feed;
        // Older than any build: the app stays silent, up to date.
        feed.serveJson("/feed.json", "{\"version\": \"0.0.1\", \"build\": \"1\", \"releasePage\": "
                                     "\"https://tidymote.io/releases/new\", \"notes\": \"Nothing new.\"}");
        std::vector<double> off, on;
        for (int round = 0; round < 3; ++round) {
            if (auto kib = settledPrivate(false, feed))
                off.push_back(double(*kib));
            if (auto kib = settledPrivate(true, feed))
                on.push_back(double(*kib));
            std::printf("private memory after launch, round %d: checks off %.0f KiB, after the check %.0f KiB\n",
                        round + 1, off.empty() ? -1 : off.back(), on.empty() ? -1 : on.back());
            std::fflush(stdout);
        }
        app_.writeSettings(false);
        const double added = median(on) - median(off);
        addRow({"idle private memory after the launch update check",
                format("%+.0f KiB", added) + format(" (%.0f KiB", median(on)) + format(" vs %.0f KiB off)", median(off)),
                "", "", "within 1024 KiB", verdict(on.size() == 3 && off.size() == 3 && std::abs(added) <= 1024)});
    }

    bool writeFigures() const {
        std::FILE* file = std::fopen(o_.figures.c_str(), "w");
        if (!file)
            return false;
        for (const auto& [name, value] : figures_)
            std::fprintf(file, "%s\t%s\n", name.c_str(), value.c_str());
        return std::fclose(file) == 0;
    }

    std::string xtrlockValue(const std::string& value) const { return haveXtrlock() ? value : "-"; }
    static std::string verdict(bool met) { return met ? "ok" : "MISSED"; }
    void addRow(Row row) { rows_.push_back(std::move(row)); }

    void printTable() {
        std::printf("\n%-66s %-36s %-12s %-12s %-18s %s\n", "figure", "tidymote", "floor", "xtrlock", "target", "");
        for (const Row& row : rows_)
            std::printf("%-66s %-36s %-12s %-12s %-18s %s\n", row.figure.c_str(), row.app.c_str(), row.floor.c_str(),
                        row.xtrlock.c_str(), row.target.c_str(), row.verdict.c_str());
        if (!haveXtrlock())
            std::printf("\nxtrlock: %s; its column is empty.\n", xtrlockMissing_.c_str());
        std::printf("\nWake-ups: voluntary + involuntary context switches of every thread (/proc/PID/task/*/status);\n"
                    "the X server's are its own over the window minus those over an equally long window without a\n"
                    "lock. CPU: /proc/PID/task/*/schedstat. Memory: Private_Clean + Private_Dirty of smaps_rollup.\n");
    }

    Options o_;
    XWatch x_;
    pid_t server_ = 0;
    int rootWidth_ = 0;
    QPoint unlockOffset_;
    xcb_window_t card_ = 0;
    BenchApp app_;
    QTemporaryDir temp_;
    std::string xtrlockMissing_;
    PeerIdle floorIdle_, xtrlockIdle_;
    std::vector<Row> rows_;
    std::vector<std::pair<std::string, std::string>> figures_;
    bool failed_ = false;
};

} // namespace

int main(int argc, char* argv[]) {
    Options options;
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--threads") {
            options.threads = true;
            --i;
            continue;
        }
        if (i + 1 == argc)
            break;
        const std::string value = argv[i + 1];
        if (name == "--tidymote")
            options.tidymote = value;
        else if (name == "--floor")
            options.floor = value;
        else if (name == "--idle-seconds")
            options.idleSeconds = std::stoi(value);
        else if (name == "--rounds")
            options.rounds = std::stoi(value);
        else if (name == "--keys")
            options.keys = std::stoi(value);
        else if (name == "--xtrlock-user")
            options.xtrlockUser = value;
        else if (name == "--only")
            options.only = value;
        else if (name == "--figures")
            options.figures = value;
    }
    if (options.tidymote.empty() || options.floor.empty()) {
        std::fprintf(stderr, "usage: bench_compare --tidymote PATH --floor PATH [--idle-seconds S] [--rounds N] "
                             "[--keys K] [--xtrlock-user USER] [--only launch,screen,keys,update] [--threads] "
                             "[--figures FILE]\n");
        return 2;
    }
    AppSettings::registerDefaults();
    QApplication app(argc, argv);
    return Compare(std::move(options)).run();
}
