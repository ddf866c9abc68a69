#pragma once

#include "LockSession.h"

#include <QString>
#include <QStringList>

#include <optional>

// Commands carried by URLs of the app's own scheme, "tidymote". Any local program can
// hand such a URL to the app, so everything here treats the text as hostile: it never
// fails loudly, and its work is bounded by maximumLength.
namespace UrlCommand {

inline const QString scheme = QStringLiteral("tidymote");

// Longer texts are dropped unparsed; every real command is a few dozen characters.
inline constexpr qsizetype maximumLength = 2048;

// The command words of `text`: the host (empty when there is none), then each path
// component, lower-cased. Nothing when `text` is too long, is not a valid URL in strict
// mode, or its scheme is not exactly "tidymote" (compared with case).
std::optional<QStringList> words(const QString& text);

struct Command {
    enum Kind { none, lock, settings };
    Kind kind = none;
    // For a lock: the mode the URL names, or nothing for the opening mode.
    std::optional<LockMode> mode;

    bool operator==(const Command&) const = default;
};

// Reads the first two words; later words are ignored.
Command command(const QStringList& words);

// `["lock", "screen"]`: each word in double quotes. Quotes, backslashes and every
// character that is not printable are escaped, so a word can neither end the line nor
// pass for a line of its own.
QString quotedList(const QStringList& words);

} // namespace UrlCommand
