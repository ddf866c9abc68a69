#include "AppDelegate.h"
#include "AppResources.h"
#include "Appearance.h"
#include "AppSettings.h"
#include "QuitSignals.h"
#include "SingleInstance.h"

#include <QApplication>

#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace {

void sayOnStandardError(std::string_view line) {
    const std::string text = "tidymote: " + std::string(line) + "\n";
    const ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
    (void)ignored;
}

// Every argument that is not an option is a URL handed to the app (the desktop file runs
// `tidymote %u`).
QStringList urlArguments(const QStringList& arguments) {
    QStringList urls;
    for (const QString& argument : arguments.mid(1)) {
        if (!argument.startsWith(QLatin1Char('-')))
            urls.append(argument);
    }
    return urls;
}

} // namespace

int main(int argc, char* argv[]) {
    AppSettings::registerDefaults();

    // Qt aborts without a display; say so plainly instead.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        sayOnStandardError("no X11 display (DISPLAY is not set); Tidymote needs an X11 session");
        return EXIT_FAILURE;
    }
    // Input can only be blocked through X11: under a Wayland session the app runs through
    // XWayland, where the trust check then reports that it cannot lock.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tidymote"));
    QApplication::setQuitOnLastWindowClosed(false);

    const QStringList urls = urlArguments(QCoreApplication::arguments());
    SingleInstance instance;
    QString problem;
    switch (instance.claim(urls, &problem)) {
    case SingleInstance::Claim::primary:
        break;
    case SingleInstance::Claim::handedOver:
        return EXIT_SUCCESS;
    case SingleInstance::Claim::noAnswer:
        sayOnStandardError(problem.toStdString());
        return EXIT_FAILURE;
    case SingleInstance::Claim::alone:
        sayOnStandardError(problem.toStdString()
                           + "; running without the check for another Tidymote");
        break;
    }

    Appearance::installStyle();
    QApplication::setWindowIcon(AppResources::appIcon());
    quitOnTerminationSignals();

    AppDelegate delegate;
    instance.onActivate = [&delegate] { delegate.applicationShouldHandleReopen(); };
    instance.onOpen = [&delegate](const QString& url) { delegate.handleURL(url); };
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.applicationWillTerminate(); });

    delegate.applicationWillFinishLaunching();
    for (const QString& url : urls)
        delegate.handleURL(url);
    delegate.applicationDidFinishLaunching();
    return app.exec();
}
