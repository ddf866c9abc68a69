#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "UpdateFeed.h"

#include <chrono>
#include <functional>


// Reads one feed document with hard limits: a total deadline (a server that trickles
// bytes cannot keep it open), a size cap enforced while reading, and every redirect
// checked against the same address rule as the first request. The request carries
// nothing about the machine or the user: a fixed User-Agent, no cookies, no cache.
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
    bool isFetching() const { return reply_ != nullptr; }

    const Limits& limits() const { return limits_; }

private:
    void finish(bool ok, const QString& error);
    void readAvailable();
    QString timeoutText() const;

    Limits limits_;
    QString userAgent_;
    QNetworkAccessManager network_;
    QTimer deadline_;
    QPointer<QNetworkReply> reply_;
    QByteArray body_;
    Done done_;
};
