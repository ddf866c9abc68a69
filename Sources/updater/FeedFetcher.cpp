/*
 * Fetches one update document at a time, either over HTTP in this process or through a child
 * process that does the same and hands the result back on its standard output. Both ways gather
 * bytes in body_ under one size limit and one deadline, and both end in finish(), which clears the
 * state through cancel() and then calls the callback. runHelper() is the child's side: its output
 * streams and exit codes are what fetchThroughHelper() reads. Starting a fetch drops the one in
 * progress without calling its callback.
 */
#include "FeedFetcher.h"

#include "UpdateFeed.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cstdio>

namespace {

// Shared by the whole process and built on first use, so it doesn't depend on the order in which
// statics are initialised.
QString& helperProgram() {
    static QString program;
    return program;
}

constexpr char helperOption[] = "--fetch-feed";
// What the helper may say on standard error: one sentence.
constexpr qint64 longestHelperError = 1024;

} // namespace

// Reaches only fetchers constructed afterwards: each copies the path into helper_ once.
void FeedFetcher::useHelperProgram(const QString& program) { helperProgram() = program; }

// Must run where no helper program is set, or this fetcher would start a further helper instead of
// fetching itself.
int FeedFetcher::runHelper(const QString& address, const QString& userAgent) {
    FeedFetcher fetcher({}, userAgent);
    int status = 1;
    fetcher.fetch(QUrl(address, QUrl::StrictMode), [&](bool ok, const QByteArray& body, const QString& error) {
        if (ok)
            std::fwrite(body.constData(), 1, size_t(body.size()), stdout);
        else
            std::fputs(qPrintable(error.left(int(longestHelperError) / 4)), stderr);
        // These codes are the protocol with fetchThroughHelper(): 0 means the output is the
        // document, 1 that standard error holds the reason.
        status = ok ? 0 : 1;
        QCoreApplication::exit(status);
    });
    // A refused address calls back inside fetch(), before any event loop runs, where exit() has no
    // effect; exec() would then never return.
    if (!fetcher.isFetching())
        return status;
    QCoreApplication::exec();
    std::fflush(stdout);
    return status;
}

FeedFetcher::FeedFetcher(Limits limits, QString userAgent, QObject* parent)
    : QObject(parent), limits_(limits), userAgent_(std::move(userAgent)), helper_(helperProgram()) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { finish(false, timeoutText()); });
}

FeedFetcher::~FeedFetcher() { cancel(); }

void FeedFetcher::fetch(const QUrl& address, Done done) {
    cancel();
    QString error;
    if (!UpdateFeed::isUsableFeedAddress(address, &error)) {
        // Here the callback runs before fetch() returns, so callers must be ready for that.
        if (done)
            done(false, {}, error);
        return;
    }

    if (!helper_.isEmpty()) {
        done_ = std::move(done);
        fetchThroughHelper(address);
        return;
    }

    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent_);
    request.setRawHeader("Accept", "application/json");
    // Qt would otherwise fill this in from the user's locale.
    request.setRawHeader("Accept-Language", "*");
    // Every check has to ask the server: an answer from a cache could hide a newer document.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Under this policy a redirect waits until redirectAllowed() is emitted, which lets the
    // handler below judge each target first.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);

    body_.clear();
    done_ = std::move(done);
    // Made by the first direct fetch, so a fetcher that goes through the helper never has one.
    if (!network_)
        network_ = std::make_unique<QNetworkAccessManager>();
    reply_ = network_->get(request);
    QNetworkReply* reply = reply_;
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl& target) {
        QString refused;
        if (UpdateFeed::isUsableFeedAddress(target, &refused))
            emit reply->redirectAllowed();
        else
            finish(false, refused);
    });
    // Refuses an oversized document before its body arrives. The length may be absent, so
    // readAvailable() counts the bytes as well.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits_.maximumSize)
            finish(false, tr("The update information is larger than %1 KiB.")
                              .arg(limits_.maximumSize / 1024));
    });
    connect(reply, &QNetworkReply::readyRead, this, &FeedFetcher::readAvailable);
    connect(reply, &QNetworkReply::finished, this, [this] {
        readAvailable();
        // Reading the rest may have crossed the size limit and ended the fetch, which clears
        // reply_.
        if (!reply_)
            return;
        // Stays 0 when no HTTP answer came at all, which leads to the "could not be reached" text.
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply_->error() != QNetworkReply::NoError) {
            if (status >= 400)
                finish(false,
                       tr("The update server answered with an error (HTTP %1).").arg(status));
            else
                finish(
                    false,
                    tr("The update server could not be reached: %1.").arg(reply_->errorString()));
        } else if (status != 200) {
            finish(false, tr("The update server gave an unexpected answer (HTTP %1).").arg(status));
        } else {
            finish(true, {});
        }
    });
    // Covers the whole fetch, redirects included; arriving data doesn't extend it.
    deadline_.start(limits_.timeout);
}

void FeedFetcher::fetchThroughHelper(const QUrl& address) {
    body_.clear();
    auto* process = new QProcess(this);
    helperProcess_ = process;
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process] {
        // Reads at most one byte past the limit: with a limit of 1000 and 990 held, up to 11 are
        // taken, and a total of 1001 proves the excess.
        body_.append(process->read(limits_.maximumSize + 1 - body_.size()));
        if (body_.size() > limits_.maximumSize)
            finish(false, tr("The update information is larger than %1 KiB.")
                              .arg(limits_.maximumSize / 1024));
    });
    connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus status) {
        if (helperProcess_ != process)
            return;
        // Output may still be buffered when the process ends, so it is collected before the exit
        // code is judged.
        body_.append(process->readAllStandardOutput().left(limits_.maximumSize + 1 - body_.size()));
        if (body_.size() > limits_.maximumSize) {
            finish(false, tr("The update information is larger than %1 KiB.")
                              .arg(limits_.maximumSize / 1024));
            return;
        }
        const QString said = QString::fromUtf8(process->readAllStandardError().left(longestHelperError)).trimmed();
        // An exit code of 0 is not enough alone, as a crashed process has no meaningful code. The
        // helper's own words are shown only with code 1; any other ending gets the general text.
        if (status == QProcess::NormalExit && code == 0)
            finish(true, {});
        else if (status == QProcess::NormalExit && code == 1 && !said.isEmpty())
            finish(false, said);
        else
            finish(false, tr("The update check stopped unexpectedly."));
    });
    // A process that fails to start never emits finished(), so without this the caller would wait
    // for the deadline. Other errors are left to finished() or the deadline.
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && helperProcess_ == process)
            finish(false, tr("The update check could not be started."));
    });
    process->start(helper_, {QString::fromLatin1(helperOption), address.toString(QUrl::FullyEncoded), userAgent_});
    deadline_.start(limits_.timeout);
}

void FeedFetcher::readAvailable() {
    if (!reply_)
        return;
    // Reading one byte past the cap is enough to know the document is too large.
    const QByteArray chunk = reply_->read(limits_.maximumSize + 1 - body_.size());
    body_.append(chunk);
    if (body_.size() > limits_.maximumSize)
        finish(false,
               tr("The update information is larger than %1 KiB.").arg(limits_.maximumSize / 1024));
}

// Harmless when nothing is running, and run by fetch(), finish() and the destructor alike. The
// callback is dropped uncalled; finish() takes it out beforehand.
void FeedFetcher::cancel() {
    deadline_.stop();
    done_ = nullptr;
    if (QNetworkReply* reply = reply_) {
        reply_ = nullptr;
        // Aborting emits finished() synchronously; nobody may hear it.
        reply->disconnect(this);
        reply->abort();
        // Deleted later because cancel() can run inside one of the reply's own signals.
        reply->deleteLater();
    }
    if (QProcess* process = helperProcess_) {
        helperProcess_ = nullptr;
        // Disconnected before the kill, since waitForFinished() can emit finished() while it
        // waits.
        process->disconnect(this);
        process->kill();
        // Blocks the calling thread for up to a second so that the killed process can be reaped.
        process->waitForFinished(1000);
        process->deleteLater();
    }
    body_.clear();
}

// Callback and body are taken out first because cancel() clears both. The callback comes last, so
// a new fetch it starts isn't cancelled here.
void FeedFetcher::finish(bool ok, const QString& error) {
    Done done = std::move(done_);
    const QByteArray body = ok ? body_ : QByteArray();
    cancel();
    if (done)
        done(ok, body, error);
}

QString FeedFetcher::timeoutText() const {
    const auto ms = limits_.timeout.count();
    // Divided before the call: lupdate 6.4 hangs on a division among tr()'s arguments.
    const int seconds = int(ms / 1000);
    // Whole seconds read as seconds, anything else as milliseconds: 15000 gives 15 seconds, 1500
    // stays 1500 milliseconds instead of being cut to 1 second.
    const QString span = ms % 1000 == 0 ? tr("%n seconds", nullptr, seconds)
                                        : tr("%n milliseconds", nullptr, int(ms));
    return tr("The update server did not answer within %1.").arg(span);
}
