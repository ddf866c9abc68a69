/*
 * Sorts the command line into an action while it is constructed, declaring Qt's own options beside
 * the app's so that parsing does not reject them.
 */
#include "CommandLine.h"

#include <QCoreApplication>

CommandLine::CommandLine(const QStringList& arguments) {
    parser_.setApplicationDescription(QCoreApplication::translate(
        "CommandLine", "Locks the keyboard, the keyboard and pointer, or the whole screen for a few "
                       "minutes, so you can wipe them clean."));
    parser_.addOptions({help_, version_, noLock_});
    // With one dash, -style must be read as a single name, not as the letters s, t, y, l and e.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // What QApplication reads itself: the documented options of Qt's GUI and widgets, and
    // of its X11 platform.
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger",
                             "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "style",
                             "stylesheet", "display", "geometry", "name", "title", "visual"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        // The value name makes the option take the next word; without it, the xcb of "-platform
        // xcb" would be left over as the url.
        option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser_.addOption(option);
    }
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser_.addOption(option);
    }
    parser_.addPositionalArgument(
        QStringLiteral("url"),
        QCoreApplication::translate("CommandLine", "A tidymote: link to open, such as tidymote://lock/screen."),
        QStringLiteral("[url]"));

    // A parse error wins over help, and help over version; otherwise action_ keeps its initial
    // value.
    if (!parser_.parse(arguments))
        action_ = Action::usageError;
    else if (parser_.isSet(help_))
        action_ = Action::showHelp;
    else if (parser_.isSet(version_))
        action_ = Action::showVersion;
}
