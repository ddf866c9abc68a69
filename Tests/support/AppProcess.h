#pragma once

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// The real tidymote binary, run by an end-to-end test inside the private X session, with
// its own settings folder and the debug log on. What it writes to standard error is kept,
// so tests wait for its log lines.
class AppProcess {
public:
    AppProcess() {
        QObject::connect(&process_, &QProcess::readyReadStandardError,
                         [this] { log_ += process_.readAllStandardError(); });
    }
    ~AppProcess() { stop(); }

    // Settings for the next start, in the app's own store format.
    QString settingsPath() const { return configDir_.path() + "/Tidymote/Tidymote.conf"; }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", configDir_.path());
        env.insert("TIDYMOTE_LOG", "debug");
        return env;
    }

    // `program`: the command by default, or the app it starts (tidymote-app).
    void start(const QStringList& arguments, QProcessEnvironment env = {},
               const QString& program = QStringLiteral(TIDYMOTE_BINARY)) {
        if (env.isEmpty())
            env = environment();
        process_.setProcessEnvironment(env);
        process_.start(program, arguments);
        QVERIFY2(process_.waitForStarted(10'000), "tidymote did not start");
    }

    // Runs another tidymote (the second instance) to its end; its exit code.
    // `without` names variables of the app's environment the second process goes without.
    int runSecond(const QStringList& arguments, QByteArray* errors = nullptr,
                  const QStringList& without = {}) const {
        QProcess second;
        QProcessEnvironment env = environment();
        for (const QString& name : without)
            env.remove(name);
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(TIDYMOTE_BINARY), arguments);
        if (!second.waitForFinished(30'000)) {
            second.kill();
            second.waitForFinished();
            return -1;
        }
        if (errors)
            *errors = second.readAllStandardError();
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }

    qint64 pid() const { return process_.processId(); }
    QProcess& process() { return process_; }
    const QByteArray& log() const { return log_; }
    int count(const QByteArray& fragment) const { return static_cast<int>(log_.count(fragment)); }

    // Waits, letting events run, until the log holds `fragment` `times` times.
    bool waitForLog(const QByteArray& fragment, int times = 1, int timeoutMs = 30'000) {
        return waitFor([&] { return count(fragment) >= times; }, timeoutMs);
    }

    // True once the app owns its bus name, that is once launching has begun.
    bool waitUntilRunning(int timeoutMs = 30'000) {
        return waitFor([] {
            QProcess ask;
            ask.start("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                    "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                    "string:io.tidymote.Tidymote"});
            ask.waitForFinished(5'000);
            return ask.readAllStandardOutput().contains("boolean true");
        }, timeoutMs);
    }

    bool waitForExit(int timeoutMs = 30'000) {
        return waitFor([&] { return process_.state() == QProcess::NotRunning; }, timeoutMs);
    }

    void stop() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(10'000)) {
            process_.kill();
            process_.waitForFinished(5'000);
        }
    }

    template <typename Condition>
    static bool waitFor(Condition condition, int timeoutMs) {
        QDeadlineTimer deadline(timeoutMs);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(25);
        }
        return true;
    }

private:
    QTemporaryDir configDir_;
    QProcess process_;
    QByteArray log_;
};

// Small synchronous helpers around the X tools.
namespace X {

inline QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
    QProcess tool;
    tool.start(program, arguments);
    tool.waitForFinished(15'000);
    if (exitCode)
        *exitCode = tool.exitCode();
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The visible top-level windows of process `pid` whose name matches `name` (a regular
// expression; empty matches every window).
inline QStringList windows(qint64 pid, const QString& name = {}) {
    // --all: xdotool otherwise lists the windows that match either the process or the name.
    QStringList arguments{"search", "--all", "--onlyvisible", "--pid", QString::number(pid)};
    if (!name.isEmpty())
        arguments << "--name" << name;
    const QString out = run("xdotool", arguments);
    return out.isEmpty() ? QStringList() : out.split('\n');
}

inline QRect geometry(const QString& window) {
    const QString out = run("xdotool", {"getwindowgeometry", "--shell", window});
    QMap<QString, int> values;
    for (const QString& line : out.split('\n')) {
        const QStringList pair = line.split('=');
        if (pair.size() == 2)
            values[pair[0]] = pair[1].toInt();
    }
    return QRect(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
}

inline QImage screenshot(const QString& window = "root") {
    QProcess import;
    import.start("import", {"-window", window, "png:-"});
    import.waitForFinished(15'000);
    return QImage::fromData(import.readAllStandardOutput(), "PNG");
}

inline void xdotool(const QStringList& arguments) {
    run("xdotool", arguments);
}

} // namespace X

namespace Sway {

// How many windows of process `pid` sway's tree holds, tiled or floating; -1 when sway
// cannot say.
inline int windows(qint64 pid) {
    QProcess swaymsg;
    swaymsg.start(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_tree")});
    if (!swaymsg.waitForFinished(15'000) || swaymsg.exitCode() != 0)
        return -1;
    const std::function<int(const QJsonObject&)> count = [&](const QJsonObject& node) {
        int windows = node.value(QStringLiteral("pid")).toInteger() == pid ? 1 : 0;
        for (const char* children : {"nodes", "floating_nodes"}) {
            for (const QJsonValue& child : node.value(QLatin1String(children)).toArray())
                windows += count(child.toObject());
        }
        return windows;
    };
    return count(QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).object());
}

} // namespace Sway
