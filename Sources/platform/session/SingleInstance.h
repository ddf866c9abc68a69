#pragma once

#include "BusContract.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// One running Tidymote per session, over the D-Bus session bus. The running process owns
// the app's name there (BusContract) and answers org.freedesktop.Application: Activate is a
// reopen, Open hands over URLs. A later process forwards its URLs (or a reopen) to it and
// exits.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    static inline const QString serviceName = QString::fromLatin1(BusContract::serviceName);
    static inline const QString objectPath = QString::fromLatin1(BusContract::objectPath);
    static inline const QString interfaceName = QString::fromLatin1(BusContract::interfaceName);
    // An Open call names at most this many URLs; the rest are dropped.
    static constexpr qsizetype maximumUrls = 16;
    // How long the bus itself has to answer, at start and in the hand-over.
    static constexpr int busTimeoutMs = 5000;

    enum class Claim {
        primary,   // this process owns the name and answers calls
        handedOver,// another process owns it and took the URLs or the reopen
        alone,     // no usable session bus: run without the single-instance check
        noAnswer,  // another process owns the name but did not take the call
        otherUser, // a process of another user owns the name: nothing was handed over
    };

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // What a second process asks of the running one: to open `urls`, or with none, to
    // reopen (which starts the opening lock) where `reopen`, and nothing at all otherwise
    // (the app started with an option, such as --no-lock at log-in, while it already runs).
    struct Request {
        QStringList urls;
        bool reopen = true;
    };

    // Becomes the running instance, or hands `request` to the one that already is, once
    // the bus has said that it runs as this process's user. `problem` receives a one-line
    // reason for alone, noAnswer and otherUser.
    Claim claim(const Request& request, QString* problem = nullptr);
    // Whether the session bus answers within busTimeoutMs, asked on a connection of its own
    // before Qt makes any: Qt's bus library waits for an answer without a limit. Also true
    // for a bus at an address only that library speaks. `problem` receives why not.
    static bool busAnswers(QString* problem = nullptr);
    // What busAnswers() says of a bus that did not answer in time.
    static QString silentBusProblem();

    // Hands `request` to a running instance, if there is one, as claim() does, without
    // taking the name: primary means none runs. Needs only a QCoreApplication, so a second
    // process can hand over before it builds anything else.
    static Claim handOver(const Request& request, QString* problem = nullptr);

    // Called on the main thread, after the bus call has been answered.
    std::function<void()> onActivate;
    std::function<void(const QString& url)> onOpen;

private:
    class Adaptor;
    // Hands over to the name's present owner, once it has said that it runs as this user.
    static Claim forward(QDBusConnection& bus, const Request& request, QString* problem);
    Adaptor* adaptor_ = nullptr;
};
