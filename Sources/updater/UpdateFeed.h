#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// The newest release as the update feed describes it.
struct UpdateItem {
    QString displayVersion;  // "1.4.2": dot-separated whole numbers
    QString build;           // "57": a whole number, compared when versions are equal
    QUrl releasePage;        // always https
    QString notes;           // plain text, may be empty
};

// The feed is one small JSON object:
//   {"version": "1.4.2", "build": "57",
//    "releasePage": "https://tidymote.io/releases/1.4.2", "notes": "…"}
// "notes" is optional; other members are ignored so that later feeds can add some.
namespace UpdateFeed {

inline constexpr qint64 maximumSize = 64 * 1024;

// Fills `error` with a sentence for the user when the bytes are not a valid feed.
std::optional<UpdateItem> parse(const QByteArray& bytes, QString* error);

// Version numbers compare field by field as numbers, missing fields counting as 0, so
// "1.10" is newer than "1.9" and "2" equals "2.0". Answers <0, 0 or >0.
int compareVersions(const QString& a, const QString& b);

// Whether `item` is newer than the given version and build.
bool isNewer(const UpdateItem& item, const QString& version, const QString& build);

// Feeds are read over HTTPS only; plain HTTP is accepted for loopback hosts, where a
// test or a developer serves a feed from this machine. Fills `error` when refused.
bool isUsableFeedAddress(const QUrl& address, QString* error);

} // namespace UpdateFeed
