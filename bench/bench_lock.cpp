// Lock benchmarks, run inside a private X session and private sway and mutter sessions (make bench):
//   - from a lock request to the input held and the card on screen (target: a median of
//     at most 50 ms in each session);
//   - the CPU a running screen lock takes over 10 s (target: at most 1 % of a core), for
//     the app and for its guardian;
//   - the memory a running screen lock adds to the same process idle (target on Wayland,
//     with two 2560x1440 outputs: the covers add at most 2 MB).
//
// "Held and shown" on X11: the grab taken and the card's window mapped and exposed. On
// Wayland: the lock request has returned with a cover holding the keyboard (the surface
// reports the lock only then) and with the card painted during the request, which is
// where the surface paints it into the buffer it commits to the card's subsurface. There
// a second figure looks from outside: until a screenshot of a few of the card's pixels
// (grim, polled back to back) first shows them; one grim capture's time is its resolution.
//
// Memory: the app's resident set, plus what its forked guardian holds privately, plus the
// buffers the compositor maps for the app (its shared-memory files, named "tidymote").
//
//   bench_lock [--figures FILE]        measure in this session; also write the figures
//   bench_lock --side-by-side FILE...  print the figures of several sessions, figure by figure

#include "Samples.h"
#include "AppSettings.h"
#include "FakeEventTap.h"
#include "LockCard.h"
#include "LockController.h"
#include "TrustCheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Samples::percentile;

void spin(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

constexpr double latencyTarget = 50;    // ms, median
constexpr double cpuTarget = 1;         // % of a core
constexpr double coverMemoryTarget = 2; // MB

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

// A "Name: <n> kB" line's number.
double kilobytes(const QString& line) {
    return line.section(QLatin1Char(':'), 1).trimmed().section(QLatin1Char(' '), 0, 0).toDouble();
}

// The sum of some fields over a process's whole memory map, in kB.
double smapsKilobytes(pid_t pid, const QStringList& fields) {
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (pid <= 0 || !file.open(QIODevice::ReadOnly))
        return 0;
    double total = 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (fields.contains(QString::fromUtf8(line.left(line.indexOf(':')))))
            total += kilobytes(QString::fromUtf8(line));
    return total;
}

// The mappings of a process whose name contains `name`: size and resident set, in kB.
struct Mapping {
    double sizeKB = 0;
    double rssKB = 0;
};
std::vector<Mapping> mappingsNamed(pid_t pid, const QString& name) {
    std::vector<Mapping> mappings;
    QFile file(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (pid <= 0 || !file.open(QIODevice::ReadOnly))
        return mappings;
    static const QRegularExpression header(QStringLiteral("^[0-9a-f]+-[0-9a-f]+ "));
    bool named = false;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (header.match(line).hasMatch()) {
            named = line.contains(name);
            if (named)
                mappings.emplace_back();
        } else if (named && line.startsWith(QLatin1String("Size:"))) {
            mappings.back().sizeKB = kilobytes(line);
        } else if (named && line.startsWith(QLatin1String("Rss:"))) {
            mappings.back().rssKB = kilobytes(line);
        }
    }
    return mappings;
}

// The compositor's process, where the session names it (sway's IPC socket carries its pid).
pid_t compositorPid() {
    const auto match = QRegularExpression(QStringLiteral("sway-ipc\\.\\d+\\.(\\d+)\\.sock$"))
                           .match(qEnvironmentVariable("SWAYSOCK"));
    return match.hasMatch() ? pid_t(match.captured(1).toInt()) : 0;
}

QString millis(const std::vector<double>& values) {
    return QString::asprintf("median %.1f ms (p90 %.1f, max %.1f, %zu locks)", percentile(values, 0.5),
                             percentile(values, 0.9), percentile(values, 1.0), values.size());
}

// Figures as they are measured: printed at once, and kept for --figures.
class Figures {
public:
    explicit Figures(QString session) : session_(std::move(session)) {
        std::printf("== %s\n", qPrintable(session_));
    }
    // `met` says whether the target was met; empty for a figure without one.
    void add(const QString& name, const QString& value, const QString& target = {},
             std::optional<bool> met = std::nullopt) {
        const QString shown = met ? value + (*met ? QStringLiteral("  ok") : QStringLiteral("  MISSED")) : value;
        std::printf("%-54s %-44s %s\n", qPrintable(name), qPrintable(shown), qPrintable(target));
        std::fflush(stdout);
        rows_.append({name, shown, target});
    }
    bool write(const QString& path) const {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        QTextStream out(&file);
        out << session_ << '\n';
        for (const QStringList& row : rows_)
            out << row.join(QLatin1Char('\t')) << '\n';
        return true;
    }

private:
    QString session_;
    QList<QStringList> rows_;
};

// Figures of several sessions (files written by --figures), one column each.
int sideBySide(const QStringList& paths) {
    QStringList sessions, names;
    QHash<QString, QString> targets;
    QList<QHash<QString, QString>> values;
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "bench_lock: no figures in %s\n", qPrintable(path));
            return 1;
        }
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        sessions.append(lines.value(0));
        QHash<QString, QString>& column = values.emplace_back();
        // A figure only some sessions have goes after the one it followed there.
        qsizetype after = -1;
        for (const QString& line : lines.mid(1)) {
            const QStringList row = line.split(QLatin1Char('\t'));
            if (!names.contains(row[0]))
                names.insert(after + 1, row[0]);
            after = names.indexOf(row[0]);
            column[row[0]] = row.value(1);
            if (!row.value(2).isEmpty())
                targets[row[0]] = row.value(2);
        }
    }
    std::printf("\nEach figure in every session; those without a target explain the others.\n");
    for (int i = 0; i < sessions.size(); ++i)
        std::printf("[%d] %s\n", i + 1, qPrintable(sessions[i]));
    for (const QString& name : names) {
        std::printf("%s%s\n", qPrintable(name),
                    targets.contains(name) ? qPrintable(QStringLiteral("   (target: ") + targets[name] + ')') : "");
        for (int i = 0; i < sessions.size(); ++i)
            std::printf("    [%d] %s\n", i + 1, qPrintable(values[i].value(name, QStringLiteral("-"))));
    }
    return 0;
}

// Looks at a few pixels of the screen through grim, the way a user's eyes would.
class ScreenWitness {
public:
    explicit ScreenWitness(QRect area) : area_(area) {}

    // The mean colour of the area now; invalid when grim fails.
    QColor look() {
        QElapsedTimer took;
        took.start();
        QProcess grim;
        grim.start(QStringLiteral("grim"),
                   {QStringLiteral("-g"),
                    QStringLiteral("%1,%2 %3x%4").arg(area_.x()).arg(area_.y()).arg(area_.width()).arg(area_.height()),
                    QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")});
        // The event loop keeps running meanwhile, and with it the lock.
        while (grim.state() != QProcess::NotRunning)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        captures_.push_back(double(took.nsecsElapsed()) / 1e6);
        const QImage shot = QImage::fromData(grim.readAllStandardOutput(), "PPM");
        if (shot.isNull())
            return {};
        long r = 0, g = 0, b = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb p = shot.pixel(x, y);
                r += qRed(p), g += qGreen(p), b += qBlue(p);
            }
        const long n = long(shot.width()) * shot.height();
        return QColor(int(r / n), int(g / n), int(b / n));
    }
    static bool near(const QColor& a, const QColor& b) {
        return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) <= 3 &&
               std::abs(a.green() - b.green()) <= 3 && std::abs(a.blue() - b.blue()) <= 3;
    }
    // Looks until the area shows `colour` (or, with `shows` false, anything else).
    bool waitFor(const QColor& colour, bool shows, int timeout = 5000) {
        QElapsedTimer since;
        since.start();
        while (since.elapsed() < timeout)
            if (near(look(), colour) == shows)
                return true;
        return false;
    }
    const std::vector<double>& captures() const { return captures_; }

private:
    QRect area_;
    std::vector<double> captures_;
};

struct Memory {
    double appKB = 0;        // the app's resident set
    double guardianKB = 0;   // what its guardian holds privately
    double cardBuffersKB = 0; // the app's buffers the compositor maps: the card's
    double coverBuffersKB = 0; // and the rest, the covers'
    int coverBuffers = 0;
    double compositorKB = 0; // the compositor's own proportional set, for context
    double total() const { return appKB + guardianKB + cardBuffersKB + coverBuffersKB; }
};

// `cardBytes`: the size of one buffer of the card, which tells its buffers from the covers'.
Memory memoryNow(pid_t guardian, pid_t compositor, double cardBytes) {
    Memory m;
    m.appKB = smapsKilobytes(getpid(), {QStringLiteral("Rss")});
    m.guardianKB = smapsKilobytes(guardian, {QStringLiteral("Private_Clean"), QStringLiteral("Private_Dirty")});
    const double pageKB = double(sysconf(_SC_PAGESIZE)) / 1024;
    const double cardKB = std::ceil(cardBytes / 1024 / pageKB) * pageKB;
    for (const Mapping& buffer : mappingsNamed(compositor, QStringLiteral("memfd:tidymote"))) {
        if (buffer.sizeKB == cardKB) {
            m.cardBuffersKB += buffer.rssKB;
        } else {
            m.coverBuffersKB += buffer.rssKB;
            ++m.coverBuffers;
        }
    }
    m.compositorKB = smapsKilobytes(compositor, {QStringLiteral("Pss")});
    return m;
}

QString megabytes(double kilobytes) {
    return QString::asprintf("%+.2f MB", kilobytes / 1024.0);
}

} // namespace

int main(int argc, char* argv[]) {
    const QStringList arguments = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list.append(QString::fromLocal8Bit(argv[i]));
        return list;
    }();
    if (arguments.value(0) == QLatin1String("--side-by-side"))
        return sideBySide(arguments.mid(1));

    AppSettings::registerDefaults();
    QApplication app(argc, argv);
    const bool wayland = isWaylandSession();
    const pid_t compositor = wayland ? compositorPid() : 0;

    QStringList outputs;
    for (const QScreen* screen : QGuiApplication::screens())
        outputs.append(QStringLiteral("%1x%2").arg(screen->size().width()).arg(screen->size().height()));
    Figures figures(wayland ? QStringLiteral("Wayland (%1), outputs %2")
                                  .arg(qEnvironmentVariable("WAYLAND_SESSION_COMPOSITOR", QStringLiteral("compositor")),
                                       outputs.join(QLatin1Char(' ')))
                            : QStringLiteral("X11 (Xvfb), monitors %1").arg(outputs.join(QLatin1Char(' '))));

    LockController::Services services;
    if (!wayland) {
        // Whether this session can grab at all; if not, measure the rest without a grab.
        auto probe = createSystemEventTap(InputBlocker::eventMask(LockMode::keyboard),
                                          [](const TappedEvent&) { return EventTap::Verdict::pass; });
        if (!probe) {
            services.makeTap = FakeEventTaps::inert();
            figures.add(QStringLiteral("input grab"), QStringLiteral("NONE (no X11 tap in this build)"));
        }
    }
    LockController lock(std::move(services));

    // Shown: on X11 the server has mapped and exposed the card's window; on Wayland the
    // card was painted inside the request (later paints may be Qt's own, into a backing
    // store that never shows).
    struct PaintWatch : QObject {
        const LockController* lock = nullptr;
        bool requesting = false;
        bool paintedInRequest = false;
        int paints = 0;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint && watched == lock->card()) {
                paintedInRequest = paintedInRequest || requesting;
                ++paints;
            }
            return false;
        }
    } paintWatch;
    paintWatch.lock = &lock;
    app.installEventFilter(&paintWatch);
    const auto shown = [&] {
        if (!lock.isLocked() || !lock.card())
            return false;
        if (wayland)
            return paintWatch.paintedInRequest;
        return lock.card()->windowHandle() && lock.card()->windowHandle()->isExposed();
    };

    for (LockMode mode : {LockMode(LockMode::keyboard), LockMode(LockMode::keyboardAndTrackpad),
                          LockMode(LockMode::screen)}) {
        const QString name = QString::fromUtf8(mode.rawValue().data());
        if (mode == LockMode::keyboard && !canLockKeyboardAlone()) {
            figures.add(name + QStringLiteral(" lock"), QStringLiteral("not offered on this desktop"));
            continue;
        }
        std::vector<double> held, seen;
        std::optional<ScreenWitness> witness;
        QString seenByGrim;
        QColor before, card;
        for (int i = 0; i < 31; ++i) {
            if (witness && !witness->waitFor(card, false)) {
                figures.add(name + QStringLiteral(" lock"), QStringLiteral("FAILED: the card stayed on screen"));
                return 1;
            }
            paintWatch.paintedInRequest = false;
            QElapsedTimer since;
            since.start();
            paintWatch.requesting = true;
            lock.lock(mode);
            paintWatch.requesting = false;
            while (!shown() && since.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            const double took = double(since.nsecsElapsed()) / 1e6;
            if (!shown()) {
                figures.add(name + QStringLiteral(" lock"), QStringLiteral("FAILED: not held and shown in 5 s"));
                return 1;
            }
            if (witness) {
                if (!witness->waitFor(card, true)) {
                    figures.add(name + QStringLiteral(" lock"), QStringLiteral("FAILED: grim never saw the card"));
                    return 1;
                }
                seen.push_back(double(since.nsecsElapsed()) / 1e6);
            }
            if (i > 0) { // the first lock also builds the card and forks the guardian
                held.push_back(took);
            } else {
                figures.add(name + QStringLiteral(" lock, first: request to held and shown"),
                            QString::asprintf("%.1f ms", took));
                if (wayland && compositor) {
                    // A patch of the card's face, away from the texts that change.
                    const QRect face = lock.card()->geometry();
                    witness.emplace(QRect(face.topLeft() + QPoint(16, 140), QSize(8, 8)));
                    spin(300);
                    card = witness->look();
                    lock.finish("unlocked");
                    spin(300);
                    // Sure of the colour before the lock, and of grim's pace here.
                    for (int look = 0; look < 5; ++look)
                        before = witness->look();
                    const double capture = percentile(witness->captures(), 0.5);
                    if (ScreenWitness::near(before, card)) {
                        seenByGrim = QStringLiteral("cannot tell: the card looks like what it covers");
                        witness.reset();
                    } else if (capture > latencyTarget) {
                        seenByGrim = QStringLiteral("seen; grim too slow here to time it (one capture %1 ms)")
                                         .arg(capture, 0, 'f', 0);
                        witness.reset();
                    }
                }
            }
            lock.finish("unlocked");
            spin(60);
        }
        figures.add(name + QStringLiteral(" lock: request to held and shown"), millis(held),
                    QStringLiteral("median <= %1 ms").arg(latencyTarget), percentile(held, 0.5) <= latencyTarget);
        if (!seen.empty())
            seenByGrim = millis(seen) + QStringLiteral("; one capture %1 ms")
                                            .arg(percentile(witness->captures(), 0.5), 0, 'f', 1);
        if (!seenByGrim.isEmpty())
            figures.add(name + QStringLiteral(" lock: request to card seen by grim"), seenByGrim);
    }

    // Memory: the same process idle (the card built and the guardian forked by the locks
    // above), then with a screen lock running; three rounds.
    const double cardBytes = double(lock.card()->size().width()) * lock.card()->size().height() * 4;
    std::vector<double> added, appAdded, guardianAdded, cardAdded, coversAdded, compositorAdded;
    int coverBuffers = 0;
    for (int round = 0; round < 3; ++round) {
        spin(500);
        const Memory idle = memoryNow(lock.guardianPid(), compositor, cardBytes);
        lock.lock(LockMode::screen);
        spin(1000);
        const Memory locked = memoryNow(lock.guardianPid(), compositor, cardBytes);
        lock.finish("unlocked");
        added.push_back(locked.total() - idle.total());
        appAdded.push_back(locked.appKB - idle.appKB);
        guardianAdded.push_back(locked.guardianKB - idle.guardianKB);
        cardAdded.push_back(locked.cardBuffersKB - idle.cardBuffersKB);
        coversAdded.push_back(locked.coverBuffersKB - idle.coverBuffersKB);
        compositorAdded.push_back(locked.compositorKB - idle.compositorKB);
        coverBuffers = locked.coverBuffers;
    }
    const double addedMedian = percentile(added, 0.5);
    const QString memoryName = QStringLiteral("screen lock running: memory added to the idle app");
    if (wayland) {
        figures.add(memoryName, megabytes(addedMedian) + QStringLiteral(" (max ") + megabytes(percentile(added, 1)) + ')',
                    QStringLiteral("covers <= %1 MB (counted with everything else)").arg(coverMemoryTarget),
                    addedMedian <= coverMemoryTarget * 1024);
    } else {
        figures.add(memoryName, megabytes(addedMedian) + QStringLiteral(" (max ") + megabytes(percentile(added, 1)) + ')');
    }
    figures.add(QStringLiteral("  of which the app's resident set"), megabytes(percentile(appAdded, 0.5)));
    figures.add(QStringLiteral("  of which the guardian's private pages"), megabytes(percentile(guardianAdded, 0.5)));
    if (compositor) {
        figures.add(QStringLiteral("  of which the covers' buffers, compositor-mapped"),
                    megabytes(percentile(coversAdded, 0.5)) + QStringLiteral(" (%1 buffers)").arg(coverBuffers));
        figures.add(QStringLiteral("  of which the card's buffers, compositor-mapped"),
                    megabytes(percentile(cardAdded, 0.5)));
        figures.add(QStringLiteral("  compositor's own Pss meanwhile"), megabytes(percentile(compositorAdded, 0.5)));
    }

    // CPU of a screen lock left running.
    lock.lock(LockMode::screen);
    spin(500);
    const pid_t guardianPid = lock.guardianPid();
    const double cpu0 = processCpuSeconds();
    const double guard0 = cpuSecondsOf(guardianPid);
    const double compositor0 = cpuSecondsOf(compositor);
    paintWatch.paints = 0;
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < 10'000)
        spin(int(10'000 - wall.elapsed()));
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = 100.0 * (processCpuSeconds() - cpu0) / seconds;
    const double guard = 100.0 * (cpuSecondsOf(guardianPid) - guard0) / seconds;
    const double compositorCpu = 100.0 * (cpuSecondsOf(compositor) - compositor0) / seconds;
    lock.finish("unlocked");
    const QString cpuTargetText = QStringLiteral("<= %1 % of a core").arg(cpuTarget);
    figures.add(QStringLiteral("screen lock running 10 s: app CPU"),
                QString::asprintf("%.2f %% of a core (over %.1f s)", cpu, seconds), cpuTargetText, cpu <= cpuTarget);
    figures.add(QStringLiteral("screen lock running: guardian CPU"), QString::asprintf("%.2f %% of a core", guard),
                cpuTargetText, guard <= cpuTarget);
    figures.add(QStringLiteral("screen lock running: card painted"),
                QString::asprintf("%.1f times a second", paintWatch.paints / seconds));
    if (compositor)
        figures.add(QStringLiteral("screen lock running: compositor CPU"),
                    QString::asprintf("%.2f %% of a core", compositorCpu));

    const int at = int(arguments.indexOf(QStringLiteral("--figures")));
    if (at >= 0 && !figures.write(arguments.value(at + 1))) {
        std::fprintf(stderr, "bench_lock: cannot write %s\n", qPrintable(arguments.value(at + 1)));
        return 1;
    }
    return 0;
}
