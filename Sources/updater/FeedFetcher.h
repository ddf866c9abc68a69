#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QProcess>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "UpdateFeed.h"

#include <chrono>
#include <functional>
#include <memory>


// Reads one feed document with hard limits: a total deadline (a server that trickles
// bytes cannot keep it open), a size cap enforced while reading, and every redirect
// checked against the same address rule as the first request. The request carries
// nothing about the machine or the user: a fixed User-Agent, no cookies, no cache.
//
// Where a helper program is set, the reading happens in a short-lived process of that
// program (`program --fetch-feed ADDRESS USER-AGENT`, answered by runHelper()), so that
// the network stack, its TLS library and its threads never stay in this long-running
// process. The deadline and the size cap hold here as well.
class FeedFetcher : public QObject {
    Q_OBJECT
public:
    struct Limits {
        std::chrono::milliseconds timeout{10000};
        qint64 maximumSize = UpdateFeed::maximumSize;
    };
    // Either `ok` with the body, or not with a sentence for the user.
    using Done = std::function<void(bool ok, const QByteArray& body, const QString& error)>;

    FeedFetcher(Limits limits, QString userAgent, QObject* parent = nullptr);
    ~FeedFetcher() override;

    // Starts reading `address`, abandoning any earlier read without calling its `done`.
    void fetch(const QUrl& address, Done done);
    // Abandons the read in progress; its `done` is not called.
    void cancel();
    bool isFetching() const { return reply_ != nullptr || helperProcess_ != nullptr; }

    const Limits& limits() const { return limits_; }

    // Every fetcher made from now on reads through `program`; empty: in this process.
    static void useHelperProgram(const QString& program);
    // The helper's side, for `--fetch-feed ADDRESS USER-AGENT`: reads the feed, writes its
    // body on standard output and exits 0, or writes the sentence for the user on standard
    // error and exits 1. Needs a QCoreApplication.
    static int runHelper(const QString& address, const QString& userAgent);

private:
    void fetchThroughHelper(const QUrl& address);
    void finish(bool ok, const QString& error);
    void readAvailable();
    QString timeoutText() const;

    Limits limits_;
    QString userAgent_;
    QString helper_;
    // Made at the first read in this process, never where a helper reads.
    std::unique_ptr<QNetworkAccessManager> network_;
    QPointer<QProcess> helperProcess_;
    QTimer deadline_;
    QPointer<QNetworkReply> reply_;
    QByteArray body_;
    Done done_;
};
