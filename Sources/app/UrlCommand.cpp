/*
 * Turns a URL into lower-cased words, the words into a Command, and a word list into one escaped
 * line of text. words() checks length, scheme and syntax and gives nothing on failure, while
 * command() accepts a list of whatever length and falls back to the kind `none`. The functions
 * share no mutable state.
 */
#include "UrlCommand.h"

#include <QUrl>

namespace UrlCommand {

std::optional<QStringList> words(const QString& text) {
    if (text.size() > maximumLength)
        return std::nullopt;
    // QUrl lower-cases the scheme it reports, so the exact spelling is checked on the text.
    if (!text.startsWith(scheme + QLatin1Char(':'), Qt::CaseSensitive))
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != scheme)
        return std::nullopt;

    // The host takes the first place even when it is empty, so the result has at least one word. A
    // host of "Lock" with the path "/Screen" gives "lock", "screen"; a URL with "lock" only in its
    // path gives "", "lock", which command() does not take for a lock.
    QStringList result{url.host(QUrl::FullyDecoded).toLower()};
    // Split the encoded path, then decode each piece, so an encoded slash stays inside
    // its component instead of making a new one.
    const QString path = url.path(QUrl::FullyEncoded);
    // Skipping empty parts makes doubled and trailing slashes harmless to the word positions.
    for (const QString& piece : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString component = QUrl::fromPercentEncoding(piece.toUtf8());
        // A piece of just "%2F" decodes to a lone slash and is dropped, while "a%2Fb" stays one
        // word, "a/b".
        if (component != QLatin1String("/"))
            result.append(component.toLower());
    }
    return result;
}

Command command(const QStringList& words) {
    // value() gives an empty string past the end of the list, so short and empty lists need no
    // check of their own.
    const QString first = words.value(0);
    if (first == QLatin1String("settings"))
        return {Command::settings, std::nullopt};
    if (first != QLatin1String("lock"))
        return {};

    const QString second = words.value(1);
    if (second == QLatin1String("keyboard"))
        return {Command::lock, LockMode::keyboard};
    if (second == QLatin1String("trackpad") || second == QLatin1String("keyboardandtrackpad"))
        return {Command::lock, LockMode::keyboardAndTrackpad};
    if (second == QLatin1String("screen"))
        return {Command::lock, LockMode::screen};
    // An unknown second word still asks for a lock: "lock", "foo" gives the same command as "lock"
    // alone.
    return {Command::lock, std::nullopt};
}

namespace {

void appendEscaped(QString& out, const QString& word) {
    // Walks whole code points, so a character stored as a surrogate pair is tested and copied as
    // one.
    for (const char32_t c : word.toUcs4()) {
        if (c == U'"' || c == U'\\') {
            out.append(QLatin1Char('\\')).append(QChar(c));
        } else if (c == U'\n') {
            out.append(QLatin1String("\\n"));
        } else if (c == U'\r') {
            out.append(QLatin1String("\\r"));
        } else if (c == U'\t') {
            out.append(QLatin1String("\\t"));
        } else if (QChar::isPrint(c) && c != 0x2028 && c != 0x2029) {
            out.append(QString::fromUcs4(&c, 1));
        } else {
            // Controls, format characters, lone surrogates and unassigned code points.
            out.append(QStringLiteral("\\u{%1}").arg(static_cast<uint>(c), 0, 16));
        }
    }
}

} // namespace

QString quotedList(const QStringList& words) {
    QString out(QLatin1Char('['));
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i > 0)
            out.append(QLatin1String(", "));
        out.append(QLatin1Char('"'));
        appendEscaped(out, words[i]);
        out.append(QLatin1Char('"'));
    }
    out.append(QLatin1Char(']'));
    return out;
}

} // namespace UrlCommand
