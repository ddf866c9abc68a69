#include "AccessibleWindows.h"
#include "AppDelegate.h"
#include "AppResources.h"
#include "AppSettings.h"
#include "Appearance.h"
#include "ColorScheme.h"
#include "CommandLine.h"
#include "EventTap.h"
#include "FeedFetcher.h"
#include "GeneralSettings.h"
#include "QuitSignals.h"
#include "SingleInstance.h"
#include "Translations.h"
#include "AppIdentity.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace {

// Set by the `tidymote` command when the bus did not answer it in time.
constexpr const char* busSilentVariable = "TIDYMOTE_SESSION_BUS_SILENT";
constexpr const char* aloneSuffix = "; running without the check for another Tidymote";

void sayOnStandardError(std::string_view line) {
    const std::string text = "tidymote: " + std::string(line) + "\n";
    const ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
    (void)ignored;
}

QStringList argumentList(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// Answers the requests that end the process before it needs a display: help, version,
// usage errors, in the user's language. The QCoreApplication lets the usage line name the
// program as it was run, and carries the translations: the line is read again under them.
int answerWithoutDisplay(const CommandLine& untranslated, int argc, char* argv[]) {
    QCoreApplication core(argc, argv);
    Translations::install();
    const CommandLine line(argumentList(argc, argv));
    Q_ASSERT(line.action() == untranslated.action());
    switch (line.action()) {
    case CommandLine::Action::showHelp:
        std::fputs(qPrintable(line.helpText()), stdout);
        return EXIT_SUCCESS;
    case CommandLine::Action::showVersion:
        std::fputs(qPrintable(QCoreApplication::applicationName() + QLatin1Char(' ')
                              + QCoreApplication::applicationVersion() + QLatin1Char('\n')),
                   stdout);
        return EXIT_SUCCESS;
    case CommandLine::Action::usageError:
    case CommandLine::Action::run:
        break;
    }
    sayOnStandardError(line.errorText().toStdString());
    std::fputs(qPrintable(line.helpText()), stderr);
    return CommandLine::usageErrorStatus;
}

// What a claim on the running instance means for this process: its exit status when it
// ends here, nothing when it goes on. `sayAlone`: say that it runs without the check.
std::optional<int> endsHere(SingleInstance::Claim claim, const QString& problem, bool sayAlone) {
    switch (claim) {
    case SingleInstance::Claim::handedOver:
        return EXIT_SUCCESS;
    case SingleInstance::Claim::noAnswer:
    case SingleInstance::Claim::otherUser:
        sayOnStandardError(problem.toStdString());
        return EXIT_FAILURE;
    case SingleInstance::Claim::alone:
        if (sayAlone)
            sayOnStandardError(problem.toStdString() + aloneSuffix);
        return std::nullopt;
    case SingleInstance::Claim::primary:
        break;
    }
    return std::nullopt;
}

// Whether the session bus answers, asked with a deadline before anything of Qt's waits on
// it without one. A bus that does not is said so at once, and put out of reach of the
// whole process (Qt's own tray, theme and accessibility code included), which then runs
// alone. The command tells the app when it found the bus silent already.
bool sessionBusUsable() {
    QString problem;
    const bool silent = qEnvironmentVariableIsSet(busSilentVariable);
    qunsetenv(busSilentVariable);
    if (silent)
        problem = SingleInstance::silentBusProblem();
    else if (SingleInstance::busAnswers(&problem))
        return true;
    sayOnStandardError(problem.toStdString() + aloneSuffix);
    // An address the bus library refuses at once.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication::setApplicationName(QStringLiteral("Tidymote"));
    QCoreApplication::setApplicationVersion(versionString());
    // The app's own update check, run in a process of its own (see FeedFetcher); not for
    // people, so not among the options.
    if (argc == 4 && std::string_view(argv[1]) == "--fetch-feed") {
        QCoreApplication helper(argc, argv);
        // Its reasons for a failed check reach the user's dialog as they are written.
        Translations::install();
        return FeedFetcher::runHelper(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    const CommandLine line(argumentList(argc, argv));
    if (line.action() != CommandLine::Action::run)
        return answerWithoutDisplay(line, argc, argv);

    // A second process only hands its request to the running one: it does that before it
    // connects to a display or builds the GUI, and it needs no display at all.
    // Started with an option (--no-lock as at log-in, -session as a session manager does,
    // Qt's own) while the app runs, nothing is asked of it.
    const SingleInstance::Request request{line.urls(), line.reopens()};
    const bool withBus = sessionBusUsable();
    if (withBus) {
        QCoreApplication early(argc, argv);
        QString problem;
        // Without a bus the claim below says so, once.
        if (const std::optional<int> status = endsHere(SingleInstance::handOver(request, &problem), problem, false))
            return *status;
    }

    AppSettings::registerDefaults();

    // Qt aborts without a display; say so plainly instead.
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (!x11 && !wayland) {
        sayOnStandardError("no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                           "Tidymote needs a desktop session");
        return EXIT_FAILURE;
    }
    // The windows use X11 where there is an X server (XEmbed trays, measured window
    // placement), Wayland otherwise. Either way a Wayland session is locked through the
    // compositor, on a connection of the lock's own.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", x11 ? "xcb" : "wayland");
    // With shared-memory images, Qt waits for the X server to finish reading a window's
    // last frame before it paints the next one: a round trip, and two more wake-ups, for
    // every turn of a lock's countdown. Our windows are small and seldom repainted, so
    // sending their pixels costs less than that wait.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");

    QApplication app(argc, argv);
    Translations::install();
    FeedFetcher::useHelperProgram(QCoreApplication::applicationFilePath());
    // Lets the desktop match the app's windows to its desktop file.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(AppIdentity::desktopFileId));
    QApplication::setQuitOnLastWindowClosed(false);

    // Claimed again: another instance may have started meanwhile.
    SingleInstance instance;
    QString problem;
    if (withBus) {
        if (const std::optional<int> status = endsHere(instance.claim(request, &problem), problem, true))
            return *status;
    }

    Appearance::installStyle();
    AccessibleWindows::install();
    // The desktop's light or dark preference, as it answers and whenever it changes.
    ColorScheme colorScheme;
    QObject::connect(&colorScheme, &ColorScheme::changed, &app, Appearance::applyColorScheme);
    colorScheme.start();
    QApplication::setWindowIcon(AppResources::appIcon());
    quitOnTerminationSignals();

    AppDelegate delegate;
    instance.onActivate = [&delegate] { delegate.reopen(); };
    instance.onOpen = [&delegate](const QString& url) { delegate.handleURL(url); };
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.finishLock(); });

    for (const QString& url : request.urls)
        delegate.handleURL(url);
    delegate.launch();
    // Once the app is up, so that starting it waits for nothing more.
    QTimer::singleShot(0, &app, prepareSystemEventTap);
    return app.exec();
}
