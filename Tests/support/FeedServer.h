/*
 * Listens on a loopback port, collects each connection's bytes until the request head is complete,
 * records that request, then acts on the route stored for its path. Everything runs from socket
 * signals, so a test has to keep the event loop turning while its client waits. Each connection
 * gets one request handled.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A real HTTP server on the loopback interface, serving canned answers by path and
// recording every request it got.
class FeedServer : public QObject {
public:
    enum class Mode {
        answer,      // status, headers and body, then close
        silent,      // read the request and never answer
        stream,      // 200 without a length, then `body` again and again until closed
    };
    struct Route {
        Mode mode = Mode::answer;
        int status = 200;
        QByteArray body;
        QList<QByteArray> headers;  // "Name: value"
    };
    struct Request {
        QByteArray path;
        QHash<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray raw;
    };

    FeedServer() {
        // With no port given the system picks a free one, so url() and port() read it back from
        // the server.
        if (!server_.listen(QHostAddress::LocalHost))
            qFatal("feed server cannot listen");
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, hence the loop until none is
            // left.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    void serve(const QByteArray& path, Route route) { routes_.insert(path, std::move(route)); }
    void serveJson(const QByteArray& path, const QByteArray& json) {
        serve(path, {Mode::answer, 200, json, {"Content-Type: application/json"}});
    }
    QString url(const QByteArray& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(QString::fromLatin1(path));
    }
    const QList<Request>& requests() const { return requests_; }
    quint16 port() const { return server_.serverPort(); }

private:
    // A head may arrive in pieces: bytes gather in pending_ per socket, and nothing is recorded
    // before the blank line. Whatever follows the head is dropped.
    void read(QTcpSocket* socket) {
        QByteArray& buffer = pending_[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Request request;
        request.raw = buffer.left(end);
        const QList<QByteArray> lines = request.raw.split('\n');
        // "GET /feed?n=2 HTTP/1.1" gives "/feed?n=2". The query stays in, so a route for "/feed"
        // doesn't match it.
        request.path = lines.value(0).split(' ').value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        // `buffer` refers into pending_ and must not be used after this.
        pending_.remove(socket);
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        requests_.append(request);

        const Route route = routes_.value(request.path, Route{Mode::answer, 404, "not here", {}});
        switch (route.mode) {
        case Mode::silent:
            return;
        case Mode::answer: {
            QByteArray answer = "HTTP/1.1 " + QByteArray::number(route.status) + " X\r\n";
            for (const QByteArray& header : route.headers)
                answer += header + "\r\n";
            answer += "Content-Length: " + QByteArray::number(route.body.size())
                      + "\r\nConnection: close\r\n\r\n" + route.body;
            socket->write(answer);
            // Closes only once the queued answer has been written.
            socket->disconnectFromHost();
            return;
        }
        case Mode::stream: {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n");
            QPointer<QTcpSocket> alive(socket);
            const QByteArray chunk = route.body;
            // Each write that drains queues another chunk, unless 64 KiB already wait, which
            // bounds memory when the client reads slowly. With 60 KiB waiting, a 10 KiB body still
            // goes in, making 70.
            auto more = [alive, chunk] {
                if (alive && alive->state() == QAbstractSocket::ConnectedState
                    && alive->bytesToWrite() < 64 * 1024)
                    alive->write(chunk);
            };
            connect(socket, &QTcpSocket::bytesWritten, socket, more);
            more();
            return;
        }
        }
    }

    QTcpServer server_;
    QHash<QByteArray, Route> routes_;
    QHash<QTcpSocket*, QByteArray> pending_;
    QList<Request> requests_;
};
