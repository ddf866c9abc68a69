#include "CommandLine.h"

CommandLine::CommandLine(const QStringList& arguments) {
    parser_.setApplicationDescription(QStringLiteral(
        "Locks the keyboard, the keyboard and pointer, or the whole screen for a few "
        "minutes, so you can wipe them clean."));
    parser_.addOptions({help_, version_, noLock_});
    parser_.addPositionalArgument(
        QStringLiteral("url"),
        QStringLiteral("A tidymote: link to open, such as tidymote://lock/screen."),
        QStringLiteral("[url]"));

    if (!parser_.parse(arguments))
        action_ = Action::usageError;
    else if (parser_.isSet(help_))
        action_ = Action::showHelp;
    else if (parser_.isSet(version_))
        action_ = Action::showVersion;
}
