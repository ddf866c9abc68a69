#pragma once

#include <QCommandLineOption>
#include <QCoreApplication>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// What `tidymote` was asked on its command line. It is read before anything else, because
// --help, --version and a mistyped option must answer without a display. Its texts are in
// the language of the translations installed when it is made: none yet, the first time.
class CommandLine {
public:
    enum class Action { run, showHelp, showVersion, usageError };

    // The exit status after a usage error, as for other command-line tools.
    static constexpr int usageErrorStatus = 2;

    // `arguments` as in QCoreApplication::arguments(): the program first.
    explicit CommandLine(const QStringList& arguments);

    Action action() const { return action_; }
    // Started without the opening lock: asked to (--no-lock, as autostart does at log-in),
    // or restored by the session manager (Qt's -session).
    bool noLock() const { return parser_.isSet(noLock_) || parser_.isSet(QStringLiteral("session")); }
    // Whether a running Tidymote is asked to reopen, which locks in the opening mode: only
    // by a plain `tidymote`, with no option and no URL.
    bool reopens() const { return parser_.optionNames().isEmpty() && urls().isEmpty(); }
    // Every argument that is not an option is a URL handed to the app (the desktop file
    // runs `tidymote %u`).
    QStringList urls() const { return parser_.positionalArguments(); }

    // The one line that says what was wrong, for a usage error.
    QString errorText() const { return parser_.errorText(); }
    // Starts with the usage line. It names the program by the first of the arguments
    // only while a QCoreApplication exists.
    QString helpText() const { return parser_.helpText(); }

private:
    QCommandLineParser parser_;
    // Written out rather than Qt's help option, which would also offer --help-all for
    // Qt's own options. Those are accepted, unlisted, and left to Qt (-style Fusion,
    // -session ID): one dash and a word is one option, as Qt reads it.
    QCommandLineOption help_{{QStringLiteral("h"), QStringLiteral("help")},
                             QCoreApplication::translate("CommandLine", "Show this help and exit.")};
    QCommandLineOption version_{{QStringLiteral("v"), QStringLiteral("version")},
                                QCoreApplication::translate("CommandLine", "Show the version and exit.")};
    QCommandLineOption noLock_{QStringLiteral("no-lock"),
                               QCoreApplication::translate("CommandLine", "Start without the opening lock.")};
    Action action_ = Action::run;
};
