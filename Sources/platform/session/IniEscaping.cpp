/*
 * Converts INI spellings to text and back, with separate rules for keys and values. A value is
 * decoded in two steps: unescapeValue() resolves quotes and backslashes and splits at commas, then
 * typedValue() or, for a list, listValue() interprets a leading '@'. encodedValue() works in the
 * opposite order, marking the '@' first and escaping after, so that decoding can undo one after
 * the other. No state is kept between calls.
 */
#include "IniEscaping.h"

#include <QDataStream>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace {

bool isBlank(char ch) { return ch == ' ' || ch == '\t'; }
bool isBreak(char ch) { return ch == '\n' || ch == '\r'; }
// Expects a hex digit. Setting bit 0x20 lowers a letter: 'F' becomes 'f', which gives 15.
int hexValue(char ch) {
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    return (ch | 0x20) - 'a' + 10;
}
bool isOctalDigit(char ch) { return ch >= '0' && ch <= '7'; }
bool isHexDigit(char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// 0 means no named escape, so the caller tries the numeric ones next; that is also how "\0" comes
// to be read as a NUL.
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
    // With a , "b ",c as the text, the first item is chopped to "a" at its comma, the second keeps
    // its blank because it was quoted, and c is added after the loop.
    const qsizetype size = text.size();
    bool isList = false;
    bool inQuotes = false;
    bool itemQuoted = false;
    qsizetype i = 0;
    qsizetype keep = 0;  // blanks are chopped from the end only past this length
    // Cleared when the text ends in a numeric escape, so that a blank it produced isn't chopped.
    bool chopAtEnd = true;
    const auto skipBlanks = [&] {
        while (i < size && isBlank(text[i]))
            ++i;
        // Puts the text gathered so far out of reach of chopBlanks(), such as a quoted part that
        // blanks follow.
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
            if (++i >= size) {
                chopAtEnd = false;
                break;
            }
            // A code that no branch below knows, as in "\q", is dropped with its backslash.
            const char code = text[i++];
            if (const char named = namedEscape(code)) {
                single += QLatin1Char(named);
            } else if (code == 'x' || isOctalDigit(code)) {
                const bool hex = code == 'x';
                if (hex && i >= size) {
                    chopAtEnd = false;
                    break;
                }
                // "\x" without a digit adds nothing, and what follows is read as ordinary text.
                if (!hex || isHexDigit(text[i])) {
                    char16_t unit = hex ? 0 : char16_t(code - '0');
                    // Takes as many digits as follow and keeps the low 16 bits: "\x41" gives 4 *
                    // 16 + 1 = 65, an 'A', and "\x12345" gives 0x2345. encodedValue() has to allow
                    // for this.
                    while (i < size && (hex ? isHexDigit(text[i]) : isOctalDigit(text[i])))
                        unit = char16_t((unit << (hex ? 4 : 3)) + (hex ? hexValue(text[i++]) : text[i++] - '0'));
                    single += QChar(unit);
                    if (i >= size) {
                        chopAtEnd = false;
                        break;
                    }
                }
            } else if (isBreak(code)) {
                // An escaped line break adds nothing, so the value runs on in the next line; CR LF
                // goes as a pair.
                if (i < size && isBreak(text[i]) && text[i] != code)
                    ++i;
            }
            keep = single.size();
        } else if (ch == '"') {
            ++i;
            itemQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
        } else if (ch == ',' && !inQuotes) {
            if (!itemQuoted)
                chopBlanks();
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
            // Starts at i + 1 because the byte at i may be a comma inside quotes, which is text.
            // The stops are all ASCII, so no UTF-8 sequence is cut in two.
            qsizetype run = i + 1;
            while (run < size && text[run] != '\\' && text[run] != '"' && text[run] != ',')
                ++run;
            single += QString::fromUtf8(text.sliced(i, run - i));
            i = run;
        }
    }
    if (chopAtEnd && !itemQuoted)
        chopBlanks();
    // What follows the last comma is an item even when empty: "a," gives two.
    if (isList)
        list.append(single);
    return isList;
}

// The numbers of "@Rect(1 2 3 4)" and its kin.
QStringList arguments(const QString& text, qsizetype open) {
    // `open` is the index of the '('. For "@Rect(1 2 3 4)" it is 5 and the size 14, so mid() takes
    // 7 characters from 6 and leaves out the ')'.
    return text.mid(open + 1, text.size() - open - 2).split(u' ');
}

QVariant typedValue(const QString& text) {
    if (!text.startsWith(u'@'))
        return text;
    if (text.endsWith(u')')) {
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return QStringView(text).sliced(11).chopped(1).toLatin1();
        if (text.startsWith(QLatin1String("@String(")))
            return text.sliced(8).chopped(1);
        const bool dateTime = text.startsWith(QLatin1String("@DateTime("));
        if (dateTime || text.startsWith(QLatin1String("@Variant("))) {
            // Latin-1 turns each character back into one byte of the serialized variant.
            QByteArray stored = QStringView(text).sliced(dateTime ? 10 : 9).toLatin1();
            QDataStream stream(&stored, QIODevice::ReadOnly);
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            QVariant variant;
            stream >> variant;
            return variant;
        }
        if (text.startsWith(QLatin1String("@Rect("))) {
            const QStringList n = arguments(text, 5);
            // With another count of numbers the text falls through and comes back as a plain
            // string.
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
    // Undoes the doubling that marks a real '@': "@@home" is "@home".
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
            // Reads from `items`, since earlier entries of `strings` may have lost their doubled
            // '@' already and typedValue() removes it itself.
            for (const QString& each : items)
                typed.append(typedValue(each));
            return typed;
        }
        item.remove(0, 1);
    }
    return strings;
}

} // namespace

namespace IniEscaping {

void appendUnescapedKey(QByteArrayView escaped, QString& key) {
    const QString text = QString::fromUtf8(escaped);
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar ch = text[i];
        if (ch == u'\\') {
            key += u'/';
            ++i;
            continue;
        }
        // A '%' in last place is literal; testing for it also keeps text[digitsAt] in range.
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
        const ushort code = digitsAt + digits <= text.size()
                                ? QStringView(text).sliced(digitsAt, digits).toUShort(&ok, 16)
                                : 0;
        // Too few or bad digits leave the '%' as text, and reading resumes right after it.
        if (!ok) {
            key += u'%';
            ++i;
            continue;
        }
        key += QChar(code);
        i = digitsAt + digits;
    }
}

QByteArray escapedKey(const QString& key) {
    QByteArray escaped;
    // Works on UTF-16 units, so a character beyond U+FFFF becomes two "%U" codes. "a b/ü" becomes
    // a%20b\%FC. '=', ';', ']' and '%' get codes too, so none of them can end a key or header
    // early.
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

QVariant decodedValue(QByteArrayView text) {
    QString single;
    QStringList list;
    // The split comes before the '@' forms are read, so an unquoted comma within one makes a list.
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
    // The NUL test comes first: inside "@String(" and ")" a leading '@' needs no doubling, as
    // typedValue() returns that part unchanged.
    if (text.contains(QChar::Null))
        text = QStringLiteral("@String(") + text + u')';
    else if (text.startsWith(u'@'))
        text.prepend(u'@');

    QByteArray encoded;
    bool needsQuotes = false;
    bool escapeHexDigit = false;  // after a numeric escape, which would swallow it
    qsizetype plainFrom = 0;
    // Converts a whole run at once, so both halves of a surrogate pair reach toUtf8() together.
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
        // The flag stays set, because "\x62" would swallow a hex digit as well. U+0001 followed by
        // "bc" becomes \x1\x62\x63; with plain letters it would read as the single code 0x1bc.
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
    // Unquoted, a ';' would end the line, a ',' would make a list and outer spaces would be
    // chopped. Tabs need no test, being escaped by now. An empty string is written as nothing at
    // all.
    if (needsQuotes || encoded.startsWith(' ') || encoded.endsWith(' '))
        encoded = '"' + encoded + '"';
    return encoded;
}

} // namespace IniEscaping
