/*
 * Turns the bytes of an update feed into a checked UpdateItem, and decides whether an item is
 * newer than a given version and build and whether a feed address may be read at all. parse()
 * stops at the first check that fails, so a caller gets either an item whose fields have all
 * passed or nullopt with one sentence for the user. The comparison of versions and builds relies
 * on those checks for the item's side: its fields are short enough to convert without overflow.
 * Apart from two compiled patterns nothing is kept between calls.
 */
#include "UpdateFeed.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

namespace UpdateFeed {

namespace {

// Up to four fields of up to nine digits each: never overflows, never ambiguous.
const QRegularExpression& versionPattern() {
    // Compiled at the first call and shared afterwards. "7" and "1.4.2" match; "1..2" has an empty
    // field and "1.2.3.4.5" a fifth one, so both fail.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,3}$"));
    return pattern;
}

const QRegularExpression& buildPattern() {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,9}$"));
    return pattern;
}

// Feed text ends up in error messages; keep what an attacker controls short.
QString quoted(const QString& text) {
    constexpr int shown = 80;
    // A text of 80 UTF-16 units stays whole; one of 81 loses its last unit and gains an ellipsis.
    return QLatin1Char('"') + (text.size() > shown ? text.left(shown) + QChar(0x2026) : text)
           + QLatin1Char('"');
}

// The answer is false in every case, so that a bool function can report and refuse in one return.
// parse() ignores it and returns nullopt itself. A null `error` means the caller wants no reason.
bool fail(QString* error, const QString& reason) {
    if (error)
        *error = reason;
    return false;
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// A build may be a JSON string or a JSON number. A string is passed on as written, so "057" keeps
// its zero; the number 57 becomes "57".
std::optional<QString> buildText(const QJsonValue& value) {
    if (value.isString() && buildPattern().match(value.toString()).hasMatch())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The range test comes before the casts, because converting a double that does not fit
        // qint64 is undefined. The last comparison refuses fractions: 57.5 is cast to 57, which
        // differs from it.
        if (number >= 0 && number <= 999'999'999 && number == static_cast<qint64>(number))
            return QString::number(static_cast<qint64>(number));
    }
    return std::nullopt;
}

} // namespace

std::optional<UpdateItem> parse(const QByteArray& bytes, QString* error) {
    const QString unreadable =
        QCoreApplication::translate("UpdateFeed", "The update information could not be read: %1.");
    // Tested before parsing, so that an oversized body never reaches the JSON reader. Exactly
    // 65536 bytes still pass.
    if (bytes.size() > maximumSize) {
        fail(error, QCoreApplication::translate("UpdateFeed",
                                                "The update information is larger than %1 KiB.")
                        .arg(maximumSize / 1024));
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        fail(error, unreadable.arg(QCoreApplication::translate(
                                       "UpdateFeed", "it is not valid JSON (%1 at byte %2)")
                                       .arg(parseError.errorString())
                                       .arg(parseError.offset)));
        return std::nullopt;
    }
    // An array at the top level is valid JSON too, so a parse without error does not yet promise
    // an object.
    if (!document.isObject()) {
        fail(error,
             unreadable.arg(QCoreApplication::translate("UpdateFeed", "it is not a JSON object")));
        return std::nullopt;
    }
    const QJsonObject object = document.object();

    const QJsonValue version = object.value(QLatin1String("version"));
    // A missing member reads as undefined, so isString() catches both an absent version and one of
    // the wrong type. Only a string that breaks the pattern is quoted back to the user.
    if (!version.isString() || !versionPattern().match(version.toString()).hasMatch()) {
        fail(error, unreadable.arg(
                        version.isString()
                            ? QCoreApplication::translate("UpdateFeed",
                                                          "the version %1 is not a version number")
                                  .arg(quoted(version.toString()))
                            : QCoreApplication::translate("UpdateFeed", "it names no version")));
        return std::nullopt;
    }
    const std::optional<QString> build = buildText(object.value(QLatin1String("build")));
    if (!build) {
        fail(error, unreadable.arg(QCoreApplication::translate("UpdateFeed",
                                                               "it names no valid build number")));
        return std::nullopt;
    }

    const QJsonValue page = object.value(QLatin1String("releasePage"));
    if (!page.isString()) {
        fail(error,
             unreadable.arg(QCoreApplication::translate("UpdateFeed", "it names no release page")));
        return std::nullopt;
    }
    const QUrl releasePage(page.toString(), QUrl::StrictMode);
    if (!releasePage.isValid() || releasePage.scheme() != QLatin1String("https")
        || releasePage.host().isEmpty()) {
        fail(error, QCoreApplication::translate(
                        "UpdateFeed", "The release page %1 is not a secure (HTTPS) address, so "
                                      "Tidymote will not open it.")
                        .arg(quoted(page.toString())));
        return std::nullopt;
    }

    const QJsonValue notes = object.value(QLatin1String("notes"));
    // Missing and null both mean no notes, and toString() below makes them an empty string. Any
    // other type, a number for example, refuses the whole feed.
    if (!notes.isUndefined() && !notes.isNull() && !notes.isString()) {
        fail(error,
             unreadable.arg(QCoreApplication::translate("UpdateFeed", "its notes are not text")));
        return std::nullopt;
    }

    return UpdateItem{version.toString(), *build, releasePage, notes.toString()};
}

int compareVersions(const QString& a, const QString& b) {
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    // Runs to the end of the longer list. For "1.10" and "1.9.3" the first fields tie and 10
    // against 9 decides, so the third field is not looked at.
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        // A field that is not a number (a "dev" build) counts as 0: anything released is
        // newer than it.
        const qlonglong x = i < left.size() ? left[i].toLongLong() : 0;
        const qlonglong y = i < right.size() ? right[i].toLongLong() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool isNewer(const UpdateItem& item, const QString& version, const QString& build) {
    const int byVersion = compareVersions(item.displayVersion, version);
    if (byVersion != 0)
        return byVersion > 0;
    // The build only breaks a tie: 1.4.2 build 57 beats 1.4.2 build 56, but 1.4.1 build 90 does
    // not beat 1.4.2 build 1. A build that is not a number counts as 0.
    return item.build.toLongLong() > build.toLongLong();
}

bool isUsableFeedAddress(const QUrl& address, QString* error) {
    // An address without a scheme, such as "feed.json", can be valid as a relative one, so
    // validity alone is not enough.
    if (!address.isValid() || address.isRelative() || address.host().isEmpty())
        return fail(error,
                    QCoreApplication::translate(
                        "UpdateFeed", "The update feed address %1 is not a valid web address.")
                        .arg(quoted(address.toString())));
    const QString scheme = address.scheme();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme == QLatin1String("http") && isLoopbackHost(address.host()))
        return true;
    return fail(error,
                QCoreApplication::translate(
                    "UpdateFeed", "The update feed address %1 is not secure: Tidymote checks "
                                  "for updates over HTTPS only.")
                    .arg(quoted(address.toString())));
}

} // namespace UpdateFeed
