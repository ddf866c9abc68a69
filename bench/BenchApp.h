#pragma once

// The real app as the comparison benchmarks run it: settings of its own in a temporary
// folder (no welcome window, update checks only when asked), started without a lock, and
// ready once it owns its name on the session bus and has settled. Requests reach it as a
// second `tidymote URL` process, with the same environment.

#include "HoldButton.h"
#include "LockCard.h"
#include "ProcStats.h"
#include "SingleInstance.h"
#include "Spawned.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

class BenchApp {
public:
    // `launcher`: the `tidymote` command, which becomes the app.
    explicit BenchApp(std::string launcher) : launcher_(std::move(launcher)) {}

    // `general`: more lines for the settings' [General] group ("lock.length=600\n").
    void writeSettings(bool checks, const QString& feed = {}, const QByteArray& general = {}) const {
        QDir().mkpath(config_.path() + "/Tidymote");
        QFile file(config_.path() + "/Tidymote/Tidymote.conf");
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QByteArray text = "[General]\nwelcome.shown=true\n" + general;
        if (!feed.isEmpty())
            text += "updateFeedURL=" + feed.toUtf8() + "\n";
        text += QByteArray("\n[Updater]\nautomaticallyChecks=") + (checks ? "true" : "false") + "\n";
        file.write(text);
    }

    // What the app and each request to it run with.
    std::vector<std::string> environment() const { return {"XDG_CONFIG_HOME=" + config_.path().toStdString()}; }

    static bool onBus() {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(SingleInstance::serviceName);
    }

    // Starts the app without a lock, its output into `output`, and waits until it owns its
    // name and has settled. `extra`: more "NAME=value" entries for the app alone.
    bool start(Spawned& app, const std::string& output, const std::vector<std::string>& extra = {}) const {
        std::vector<std::string> env = environment();
        env.insert(env.end(), extra.begin(), extra.end());
        if (!app.start({launcher_, "--no-lock"}, env, output))
            return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!onBus()) {
            if (std::chrono::steady_clock::now() > deadline || !app.running()) {
                std::fprintf(stderr, "the app did not start:\n%s", app.output().c_str());
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ProcStats::waitQuiet(app.pid(), 300, 5000);
        return true;
    }

    // Where the app's Unlock button is when its card shows for `mode` on the screen at
    // `on`: a card laid out here as the app lays out its own.
    static QPoint unlockPoint(LockMode mode, QPoint on) {
        LockCard card;
        card.configure(mode);
        card.layout()->activate();
        QScreen* screen = QGuiApplication::screenAt(on);
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        const QRect frame = card.placement(*screen, mode.blacksOutScreens());
        return frame.topLeft() + card.unlockButton->mapTo(&card, card.unlockButton->rect().center());
    }

    // `tidymote URL`, as a user hands the running app a request.
    std::vector<std::string> request(const std::string& url) const { return {launcher_, url}; }

private:
    std::string launcher_;
    QTemporaryDir config_;
};
