/*
 * Keeps INI settings as raw bytes plus an index of offsets into them, so a change touches just the
 * affected bytes and leaves the user's comments, spelling and order alone. parse() cuts the bytes
 * into logical lines with nextLine() and records entries and sections; values stay encoded until
 * value() picks the winning entry and decodes it. setValue() and remove() collect edits against
 * the current offsets and hand them to apply(), which splices the bytes and parses again. Recorded
 * offsets, and pointers into the entries, therefore hold only until the next applied edit.
 */
#include "IniDocument.h"

#include <QDataStream>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringDecoder>

#include <algorithm>

namespace {

bool isBlank(char ch) { return ch == ' ' || ch == '\t'; }
bool isBreak(char ch) { return ch == '\n' || ch == '\r'; }
bool isLineSpace(char ch) { return isBlank(ch) || isBreak(ch); }
bool isHexDigit(char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}
// Expects a byte that passed isHexDigit(). Setting bit 0x20 folds upper case to lower: 'C' becomes
// 'c', which gives 2 + 10 = 12.
int hexValue(char ch) {
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    return (ch | 0x20) - 'a' + 10;
}
bool isOctalDigit(char ch) { return ch >= '0' && ch <= '7'; }

// One logical line, split as the settings layer splits them: blanks and comment lines
// before it are skipped; it ends at a line break or a ';' outside quotes, or at the end;
// a backslash carries the next byte along (so an escaped line break continues the line),
// and a quoted part may span line breaks. `equals` is the first '=' outside quotes.
struct RawLine {
    qsizetype start = 0;
    // One past the last byte; the line break or ';' that ended the line is not included.
    qsizetype end = 0;
    // Stays -1 when the line has no such '=', which is how parse() tells headers and stray lines
    // from entries.
    qsizetype equals = -1;
};

// Reads from `position` and leaves it at the byte that ended the line, so repeated calls walk the
// data. False means nothing but blanks, breaks and comments was left.
bool nextLine(const QByteArray& data, qsizetype& position, RawLine& line) {
    const qsizetype size = data.size();
    qsizetype start = position;
    while (start < size && isLineSpace(data[start]))
        ++start;
    qsizetype equals = -1;
    bool quoted = false;
    qsizetype i = start;
    while (i < size) {
        const char ch = data[i++];
        if (ch == '=') {
            if (!quoted && equals < 0)
                equals = i - 1;
        } else if (isBreak(ch)) {
            if (i == start + 1) {
                ++start;
            } else if (!quoted) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            if (i < size) {
                const char escaped = data[i++];
                // A backslash before "\r\n" must swallow both bytes, or the '\n' would end the
                // line that the backslash was meant to continue.
                if (i < size && isBreak(escaped) && isBreak(data[i]) && data[i] != escaped)
                    ++i;
            }
        } else if (ch == '"') {
            quoted = !quoted;
        } else if (ch == ';') {
            // The ';' is the first byte of the line, so the rest up to the break is a comment. The
            // line then starts afresh after it and after any blank lines.
            if (i == start + 1) {
                while (i < size && !isBreak(data[i]))
                    ++i;
                while (i < size && isLineSpace(data[i]))
                    ++i;
                start = i;
            } else if (!quoted) {
                // The ';' is left for the next call, which finds it as its first byte and skips
                // the comment: "a=1;b=2" yields "a=1", and "b=2" is never seen as an entry.
                --i;
                break;
            }
        }
    }
    position = i;
    line = {start, i, equals};
    return i > start;
}

// Keys and section names: '\' stands for '/', "%XX" and "%UXXXX" for the character of
// that code; anything else is itself.
void appendUnescapedKey(QByteArrayView escaped, QString& key) {
    // Decoded from UTF-8 first, so a raw non-ASCII character in a key counts as one character
    // below.
    const QString text = QString::fromUtf8(escaped);
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar ch = text[i];
        if (ch == u'\\') {
            key += u'/';
            ++i;
            continue;
        }
        // A '%' at the very end has no digits after it and stands for itself.
        if (ch != u'%' || i == text.size() - 1) {
            key += ch;
            ++i;
            continue;
        }
        qsizetype digitsAt = i + 1;
        int digits = 2;
        if (text[digitsAt] == u'U') {
            ++digitsAt;
            digits = 4;
        }
        bool ok = false;
        // The length is checked before slicing: in "a%2" only one digit is left, so `ok` stays
        // false and the '%' is kept as text. In "a%20b" the digits "20" give a space and reading
        // goes on at 'b'.
        const ushort code = digitsAt + digits <= text.size()
                                ? QStringView(text).sliced(digitsAt, digits).toUShort(&ok, 16)
                                : 0;
        if (!ok) {
            key += u'%';
            ++i;
            continue;
        }
        key += QChar(code);
        i = digitsAt + digits;
    }
}

// The inverse of appendUnescapedKey(): "a/b é" becomes "a\b%20%E9". Characters above 0xFF take the
// four-digit form, one UTF-16 unit at a time, so a surrogate pair is written as two codes and
// joins up again when read.
QByteArray escapedKey(const QString& key) {
    QByteArray escaped;
    for (const QChar qch : key) {
        const char16_t ch = qch.unicode();
        if (ch == u'/')
            escaped += '\\';
        else if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9')
                 || ch == u'_' || ch == u'-' || ch == u'.')
            escaped += char(ch);
        else if (ch <= 0xff)
            escaped += '%' + QByteArray::number(ch, 16).toUpper().rightJustified(2, '0');
        else
            escaped += "%U" + QByteArray::number(ch, 16).toUpper().rightJustified(4, '0');
    }
    return escaped;
}

// Gives 0 for a code with no named escape. That cannot be mistaken for a result, since no named
// escape stands for NUL; "\0" is read as an octal number by the caller.
char namedEscape(char code) {
    switch (code) {
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    case '"': return '"';
    case '?': return '?';
    case '\'': return '\'';
    case '\\': return '\\';
    default: return 0;
    }
}

// A value: one string, or a list when a ',' outside quotes separates items. Blanks
// around an unquoted item go; an escaped character is never chopped. True for a list.
bool unescapeValue(QByteArrayView text, QString& single, QStringList& list) {
    // `single` gathers the current item and moves to `list` at each separator, so on return it is
    // meaningful only when the result is false. Both are expected to be empty on entry.
    const qsizetype size = text.size();
    bool isList = false;
    bool inQuotes = false;
    bool itemQuoted = false;
    qsizetype i = 0;
    qsizetype keep = 0;  // blanks are chopped from the end only past this length
    bool chopAtEnd = true;
    const auto skipBlanks = [&] {
        while (i < size && isBlank(text[i]))
            ++i;
        // What has been gathered so far is now fixed: chopBlanks() will not cut into it.
        keep = single.size();
    };
    const auto chopBlanks = [&] {
        qsizetype end = single.size();
        while (end > keep && (single[end - 1] == u' ' || single[end - 1] == u'\t'))
            --end;
        single.truncate(end);
    };
    skipBlanks();
    while (i < size) {
        const char ch = text[i];
        if (ch == '\\') {
            // A lone backslash at the end adds nothing, but it protects the blanks before it from
            // being chopped.
            if (++i >= size) {
                chopAtEnd = false;
                break;
            }
            const char code = text[i++];
            if (const char named = namedEscape(code)) {
                single += QLatin1Char(named);
            } else if (code == 'x' || isOctalDigit(code)) {
                const bool hex = code == 'x';
                if (hex && i >= size) {
                    chopAtEnd = false;
                    break;
                }
                // "\x" with no hex digit after it adds nothing, and the next character is then
                // read as ordinary text.
                if (!hex || isHexDigit(text[i])) {
                    char16_t unit = hex ? 0 : char16_t(code - '0');
                    // Takes as many digits as follow, with no limit of two or three: "\101" runs
                    // 1, 8, 65 and gives 'A'. Only the low 16 bits survive, so "\x12345" gives
                    // 0x2345. This greed is why encodedValue() escapes a hex digit that follows a
                    // numeric escape.
                    while (i < size && (hex ? isHexDigit(text[i]) : isOctalDigit(text[i])))
                        unit = char16_t((unit << (hex ? 4 : 3)) + (hex ? hexValue(text[i++]) : text[i++] - '0'));
                    single += QChar(unit);
                    if (i >= size) {
                        chopAtEnd = false;
                        break;
                    }
                }
            } else if (isBreak(code)) {
                if (i < size && isBreak(text[i]) && text[i] != code)
                    ++i;
            }
            // An escaped tab must survive the chopping of trailing blanks, so the mark moves past
            // it. An unknown escape such as "\q" has added nothing: both bytes are dropped.
            keep = single.size();
        } else if (ch == '"') {
            ++i;
            itemQuoted = true;
            inQuotes = !inQuotes;
            // Blanks between a closing quote and the next ',' or the end are not part of the item.
            if (!inQuotes)
                skipBlanks();
        } else if (ch == ',' && !inQuotes) {
            if (!itemQuoted)
                chopBlanks();
            // The first separator turns the value into a list; "a," is thus a list of "a" and an
            // empty string.
            if (!isList) {
                isList = true;
                list.clear();
            }
            list.append(single);
            single.clear();
            itemQuoted = false;
            ++i;
            skipBlanks();
        } else {
            // The first byte is taken unchecked, because a ',' inside quotes lands here and must
            // count as text. The run stops only at ASCII bytes, so a UTF-8 sequence is never cut
            // in two.
            qsizetype run = i + 1;
            while (run < size && text[run] != '\\' && text[run] != '"' && text[run] != ',')
                ++run;
            single += QString::fromUtf8(text.sliced(i, run - i));
            i = run;
        }
    }
    if (chopAtEnd && !itemQuoted)
        chopBlanks();
    if (isList)
        list.append(single);
    return isList;
}

// The numbers of "@Rect(1 2 3 4)" and its kin.
QStringList arguments(const QString& text, qsizetype open) {
    // `open` is the index of the '('. For "@Rect(1 2 3 4)", 14 characters with `open` 5, this
    // takes 7 characters from index 6. Double spaces yield empty items, so the callers' count
    // check fails and the text stays a string.
    return text.mid(open + 1, text.size() - open - 2).split(u' ');
}

QVariant typedValue(const QString& text) {
    if (!text.startsWith(u'@'))
        return text;
    // With the ')' at the end and a prefix ending in '(', at least one character follows the
    // prefix, so the slices below cannot run out of range.
    if (text.endsWith(u')')) {
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return QStringView(text).sliced(11).chopped(1).toLatin1();
        if (text.startsWith(QLatin1String("@String(")))
            return text.sliced(8).chopped(1);
        const bool dateTime = text.startsWith(QLatin1String("@DateTime("));
        if (dateTime || text.startsWith(QLatin1String("@Variant("))) {
            // Latin-1 turns each character back into one stored byte. The closing ')' stays in the
            // buffer, where the stream simply leaves it unread.
            QByteArray stored = QStringView(text).sliced(dateTime ? 10 : 9).toLatin1();
            QDataStream stream(&stored, QIODevice::ReadOnly);
            // The stream version must match the one each prefix was written with, as the binary
            // form of a QVariant depends on it.
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            QVariant variant;
            stream >> variant;
            return variant;
        }
        if (text.startsWith(QLatin1String("@Rect("))) {
            const QStringList n = arguments(text, 5);
            if (n.size() == 4)
                return QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
        } else if (text.startsWith(QLatin1String("@Size("))) {
            const QStringList n = arguments(text, 5);
            if (n.size() == 2)
                return QSize(n[0].toInt(), n[1].toInt());
        } else if (text.startsWith(QLatin1String("@Point("))) {
            const QStringList n = arguments(text, 6);
            if (n.size() == 2)
                return QPoint(n[0].toInt(), n[1].toInt());
        } else if (text == QLatin1String("@Invalid()")) {
            return {};
        }
    }
    // A doubled '@' marks a plain string that begins with '@'; one of them goes.
    if (text.startsWith(QLatin1String("@@")))
        return text.sliced(1);
    return text;
}

QVariant listValue(const QStringList& items) {
    QStringList strings = items;
    for (QString& item : strings) {
        if (!item.startsWith(u'@'))
            continue;
        if (!item.startsWith(QLatin1String("@@"))) {
            // One typed item makes every item typed.
            QVariantList typed;
            // Goes through the untouched `items`, since `strings` may already have lost an '@':
            // "@@a" followed by "@Size(1 2)" gives the string "@a" and a QSize, not a second
            // decoding of "@a".
            for (const QString& each : items)
                typed.append(typedValue(each));
            return typed;
        }
        item.remove(0, 1);
    }
    return strings;
}

QVariant decodedValue(QByteArrayView text) {
    QString single;
    QStringList list;
    if (unescapeValue(text, single, list))
        return listValue(list);
    return typedValue(single);
}

// As the settings layer stores a string, a number or a bool: a leading '@' doubled, a
// string with a NUL marked as a string; control characters, quotes and backslashes
// escaped; the whole quoted where it holds ';', ',' or '=' or starts or ends with a space.
QByteArray encodedValue(const QVariant& value) {
    QString text = value.typeId() == QMetaType::Bool ? QString::fromLatin1(value.toBool() ? "true" : "false")
                                                      : value.toString();
    // Needs no doubling of a leading '@' as well: typedValue() strips the "@String(" wrapper and
    // returns the inside as it is.
    if (text.contains(QChar::Null))
        text = QStringLiteral("@String(") + text + u')';
    else if (text.startsWith(u'@'))
        text.prepend(u'@');

    QByteArray encoded;
    bool needsQuotes = false;
    bool escapeHexDigit = false;  // after a numeric escape, which would swallow it
    // Start of the plain text not yet written out. It is converted in whole runs, which keeps
    // surrogate pairs together for toUtf8().
    qsizetype plainFrom = 0;
    const auto flushPlain = [&](qsizetype upTo) {
        if (upTo > plainFrom)
            encoded += QStringView(text).sliced(plainFrom, upTo - plainFrom).toUtf8();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if (ch == u';' || ch == u',' || ch == u'=')
            needsQuotes = true;
        const bool hexDigit = ch < 0x80 && isHexDigit(char(ch));
        QByteArray escape;
        // After U+0001 the text "2g" is written as "\x1\x32g". A bare '2' would be read as part of
        // the number, giving 0x12. The flag stays set after an escaped digit, because that one too
        // is numeric.
        if (escapeHexDigit && hexDigit) {
            escape = "\\x" + QByteArray::number(ch, 16);
        } else {
            escapeHexDigit = false;
            switch (ch) {
            case u'\0': escape = "\\0"; escapeHexDigit = true; break;
            case u'\a': escape = "\\a"; break;
            case u'\b': escape = "\\b"; break;
            case u'\f': escape = "\\f"; break;
            case u'\n': escape = "\\n"; break;
            case u'\r': escape = "\\r"; break;
            case u'\t': escape = "\\t"; break;
            case u'\v': escape = "\\v"; break;
            case u'"': escape = "\\\""; break;
            case u'\\': escape = "\\\\"; break;
            default:
                if (ch <= 0x1f) {
                    escape = "\\x" + QByteArray::number(ch, 16);
                    escapeHexDigit = true;
                }
            }
        }
        if (escape.isEmpty())
            continue;
        flushPlain(i);
        encoded += escape;
        plainFrom = i + 1;
    }
    flushPlain(text.size());
    // Spaces alone are checked, because a tab has already become "\t". Quotes within the text are
    // escaped by now, so the added pair is the only one the reader will see.
    if (needsQuotes || encoded.startsWith(' ') || encoded.endsWith(' '))
        encoded = '"' + encoded + '"';
    return encoded;
}

// The result is put before each key of the section: "[a\b]" gives "a/b/", and "[General]" in any
// case gives nothing. "[%General]" is how a section really called General is told apart from that.
QString sectionPrefix(QByteArrayView name) {
    if (name.compare("general", Qt::CaseInsensitive) == 0)
        return {};
    QString prefix;
    if (name.compare("%general", Qt::CaseInsensitive) == 0)
        prefix = QString::fromLatin1(name.sliced(1));
    else
        appendUnescapedKey(name, prefix);
    return prefix + u'/';
}

QByteArray sectionHeader(const QString& section) {
    if (section.isEmpty())
        return "[General]";
    const QByteArray name = escapedKey(section);
    if (name.compare("general", Qt::CaseInsensitive) == 0)
        return "[%General]";
    return '[' + name + ']';
}

bool isText(QByteArrayView bytes) {
    // Refuses control bytes other than tab and line breaks, which valid UTF-8 alone would let
    // through.
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')
            return false;
    }
    // Stateless makes a sequence cut off at the end count as an error instead of waiting for more
    // bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder does its work when its result is converted to a QString; without this line
    // hasError() would have nothing to report.
    const QString decoded = decoder(bytes);
    return !decoder.hasError();
}

} // namespace

IniDocument::IniDocument(QByteArray bytes) : bytes_(std::move(bytes)) { parse(); }

void IniDocument::parse() {
    entries_.clear();
    sections_.clear();
    strayLines_ = 0;
    unclosedHeader_ = false;
    // Offsets count from the start of the bytes, so a UTF-8 byte order mark is stepped over here
    // and is kept by every edit.
    bodyStart_ = bytes_.startsWith("\xef\xbb\xbf") ? 3 : 0;

    // Lines before any header belong to a section without prefix or header, which is recorded even
    // when it is empty.
    Section current{QString(), bodyStart_, false, -1};
    qsizetype position = bodyStart_;
    RawLine line;
    while (nextLine(bytes_, position, line)) {
        const QByteArrayView text = QByteArrayView(bytes_).sliced(line.start, line.end - line.start);
        if (text.startsWith('[')) {
            sections_.push_back(current);
            qsizetype close = text.indexOf(']');
            if (close < 0) {
                unclosedHeader_ = true;
                close = text.size();
            }
            // Whatever follows the ']' on the same line is ignored.
            current = Section{sectionPrefix(text.sliced(1, close - 1).trimmed()), line.end, true, -1};
            continue;
        }
        if (line.equals < 0) {
            // A '#' line without '=' passes as a comment. With one it is an entry like any other,
            // its key starting with '#'.
            if (!text.startsWith('#'))
                ++strayLines_;
            continue;
        }
        Entry entry;
        entry.sectionPrefix = current.prefix;
        entry.key = current.prefix;
        // Trimmed before unescaping, so a blank written as "%20" at either end of a key is kept.
        appendUnescapedKey(QByteArrayView(bytes_).sliced(line.start, line.equals - line.start).trimmed(),
                           entry.key);
        entry.start = line.start;
        entry.equals = line.equals;
        entry.end = line.end;
        entries_.push_back(std::move(entry));
        current.lastEntryEnd = line.end;
    }
    sections_.push_back(current);
}

bool IniDocument::isSettings() const {
    // Stray lines are tolerated beside at least one entry; a document of nothing but stray lines
    // is not settings. An empty one is.
    if (unclosedHeader_ || (strayLines_ > 0 && entries_.empty()))
        return false;
    return isText(QByteArrayView(bytes_).sliced(bodyStart_));
}

const IniDocument::Entry* IniDocument::winner(const QString& key) const {
    // The settings layer reads the sections in the order of their names, and the lines of
    // each in file order: of two lines with the same key, the later one read counts.
    const Entry* found = nullptr;
    for (const Entry& entry : entries_) {
        // The same key can come from two sections: `b\k` under "[a]" and `k` under "[a\b]" are
        // both "a/b/k". The second wins wherever it stands, as "a/" sorts before "a/b/"; equal
        // prefixes let the later line win.
        if (entry.key == key && (found == nullptr || !(entry.sectionPrefix < found->sectionPrefix)))
            found = &entry;
    }
    return found;
}

QVariant IniDocument::value(const QString& key) const {
    const Entry* entry = winner(key);
    if (entry == nullptr)
        return {};
    return decodedValue(QByteArrayView(bytes_).sliced(entry->equals + 1, entry->end - entry->equals - 1));
}

QStringList IniDocument::keys() const {
    QStringList keys;
    for (const Entry& entry : entries_)
        keys.append(entry.key);
    keys.sort();
    keys.removeDuplicates();
    return keys;
}

void IniDocument::setValue(const QString& key, const QVariant& value) {
    const QByteArray encoded = encodedValue(value);
    std::vector<Edit> edits;
    // The first line of the key takes the value; any later one would contradict it.
    for (const Entry& entry : entries_) {
        // Entries are in file order, so `edits` is empty just for the first match. Removing the
        // others, in whichever section they are, makes winner() find the new value.
        if (entry.key == key)
            edits.push_back(edits.empty() ? valueEdit(entry, encoded) : removal(entry));
    }
    if (edits.empty())
        edits.push_back(addition(key, encoded));
    apply(std::move(edits));
}

void IniDocument::remove(const QString& key) {
    // With the '/' added, removing "a" also takes "a/b" but leaves "ab". Section headers stay even
    // when emptied.
    const QString group = key + u'/';
    std::vector<Edit> edits;
    for (const Entry& entry : entries_) {
        if (entry.key == key || entry.key.startsWith(group))
            edits.push_back(removal(entry));
    }
    apply(std::move(edits));
}

IniDocument::Edit IniDocument::valueEdit(const Entry& entry, const QByteArray& encoded) const {
    // The key as the user spelt it and the blanks around the value stay.
    qsizetype from = entry.equals + 1;
    while (from < entry.end && isBlank(bytes_[from]))
        ++from;
    qsizetype to = entry.end;
    while (to > from && isBlank(bytes_[to - 1]))
        --to;
    // In "key = old  ; note" just "old" is replaced. An empty value gives equal ends, which makes
    // this an insertion.
    return {from, to, encoded};
}

IniDocument::Edit IniDocument::removal(const Entry& entry) const {
    qsizetype lineStart = entry.start;
    while (lineStart > bodyStart_ && isBlank(bytes_[lineStart - 1]))
        --lineStart;
    qsizetype rest = entry.end;
    while (rest < bytes_.size() && isBlank(bytes_[rest]))
        ++rest;
    const bool firstOnLine = lineStart == bodyStart_ || isBreak(bytes_[lineStart - 1]);
    const bool lastOnLine = rest == bytes_.size() || isBreak(bytes_[rest]);
    // A comment after the value keeps its line.
    if (firstOnLine && lastOnLine)
        return {lineStart, rest + lineBreakLength(rest), {}};
    return {entry.start, entry.end, {}};
}

IniDocument::Edit IniDocument::addition(const QString& key, const QByteArray& encoded) const {
    // Only the first '/' separates the section: "a/b/c" is written as `b\c` under "[a]".
    const qsizetype slash = key.indexOf(u'/');
    const QString section = slash < 0 ? QString() : key.left(slash);
    const QString prefix = slash < 0 ? QString() : section + u'/';
    const QByteArray eol = lineBreak();
    const QByteArray line = escapedKey(slash < 0 ? key : key.mid(slash + 1)) + '=' + encoded + eol;

    // After the last key of the last such section that holds one, else under the last
    // header of that name.
    const Section* into = nullptr;
    for (const Section& candidate : sections_) {
        // The start of the file counts as a section only if it already holds keys; otherwise a key
        // without a section goes under "[General]".
        if (candidate.prefix != prefix || (!candidate.hasHeader && candidate.lastEntryEnd < 0))
            continue;
        // A section with keys is never given up for an empty one, while among equals the later
        // wins.
        if (into == nullptr || candidate.lastEntryEnd >= 0 || into->lastEntryEnd < 0)
            into = &candidate;
    }
    if (into != nullptr) {
        // Moves from the last entry, or the header, to the end of its line, so a comment there
        // stays with it.
        qsizetype at = into->lastEntryEnd >= 0 ? into->lastEntryEnd : into->headerEnd;
        while (at < bytes_.size() && !isBreak(bytes_[at]))
            ++at;
        // The last line has no break of its own, so one is put before the new line.
        if (at == bytes_.size())
            return {at, at, eol + line};
        at += lineBreakLength(at);
        return {at, at, line};
    }

    QByteArray text;
    if (bytes_.size() > bodyStart_) {
        // Ends an unfinished last line, then leaves one empty line before the new header. In an
        // empty document, setting "a/b" to 1 gives just "[a]" and "b=1".
        if (!isBreak(bytes_.back()))
            text += eol;
        text += eol;
    }
    text += sectionHeader(section) + eol + line;
    return {bytes_.size(), bytes_.size(), text};
}

void IniDocument::apply(std::vector<Edit> edits) {
    if (edits.empty())
        return;
    // Applied from the back, so that a splice does not shift the offsets of those still to come.
    // The edits must not overlap.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.from > b.from; });
    for (const Edit& edit : edits)
        bytes_.replace(edit.from, edit.to - edit.from, edit.text);
    // Each recorded offset may be stale after the splices.
    parse();
}

qsizetype IniDocument::lineBreakLength(qsizetype at) const {
    // Zero at the end of the bytes lets removal() take a last line that has no break.
    if (at >= bytes_.size() || !isBreak(bytes_[at]))
        return 0;
    return bytes_[at] == '\r' && at + 1 < bytes_.size() && bytes_[at + 1] == '\n' ? 2 : 1;
}

QByteArray IniDocument::lineBreak() const {
    // The first '\n' decides for the document. Without one, even where lone '\r' breaks are used,
    // new lines end in '\n'.
    const qsizetype first = bytes_.indexOf('\n');
    return first > 0 && bytes_[first - 1] == '\r' ? QByteArray("\r\n") : QByteArray("\n");
}
