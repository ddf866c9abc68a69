#include "AppSettings.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    AppSettings::registerDefaults();

    // Qt aborts without a display; say so plainly instead.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("tidymote: no X11 display (DISPLAY is not set); Tidymote needs an X11 "
                   "session\n", stderr);
        return EXIT_FAILURE;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tidymote"));
    QApplication::setQuitOnLastWindowClosed(false);
    return app.exec();
}
