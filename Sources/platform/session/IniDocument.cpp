/*
 * Splits the bytes of an INI file into entries and sections that hold byte offsets, and turns each
 * change into small splices of those bytes. parse() drives nextLine() through the text and fills
 * the tables that the readers search. setValue() and remove() collect edits measured against the
 * current bytes; apply() splices them in and parses again. Offsets, and the pointers winner()
 * returns, therefore hold only until the next apply().
 */
#include "IniDocument.h"

#include "IniEscaping.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

using namespace IniEscaping;

bool isBlank(char ch) { return ch == ' ' || ch == '\t'; }
bool isBreak(char ch) { return ch == '\n' || ch == '\r'; }
bool isLineSpace(char ch) { return isBlank(ch) || isBreak(ch); }

// One logical line, split as the settings layer splits them: blanks and comment lines
// before it are skipped; it ends at a line break or a ';' outside quotes, or at the end;
// a backslash carries the next byte along (so an escaped line break continues the line),
// and a quoted part may span line breaks. `equals` is the first '=' outside quotes.
struct RawLine {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype equals = -1;
};

// Leaves `position` at the byte that ended the line, so the next call skips a ';' found there as a
// comment. In "a=1;note\nb=2" the first line is bytes 0 to 3 with `equals` 1, and the second
// starts at 9. False once only blanks, breaks and comments remain.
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
                // Two different break bytes, as in CR LF, are one escaped line break.
                if (i < size && isBreak(escaped) && isBreak(data[i]) && data[i] != escaped)
                    ++i;
            }
        } else if (ch == '"') {
            quoted = !quoted;
        } else if (ch == ';') {
            if (i == start + 1) {
                while (i < size && !isBreak(data[i]))
                    ++i;
                while (i < size && isLineSpace(data[i]))
                    ++i;
                start = i;
            } else if (!quoted) {
                --i;
                break;
            }
        }
    }
    position = i;
    line = {start, i, equals};
    return i > start;
}

// [General] holds the keys without a section, so it gives no prefix. A section really called
// General is spelt [%General] and gives "General/".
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
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')
            return false;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder runs only when its result becomes a QString, so hasError() has to come after.
    // Stateless makes a sequence cut off at the end an error too.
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
    bodyStart_ = bytes_.startsWith("\xef\xbb\xbf") ? 3 : 0;

    Section current{QString(), bodyStart_, false, -1};
    qsizetype position = bodyStart_;
    RawLine line;
    while (nextLine(bytes_, position, line)) {
        const QByteArrayView text = QByteArrayView(bytes_).sliced(line.start, line.end - line.start);
        if (text.startsWith('[')) {
            // Filed only now, when its last entry is known; the final section follows after the
            // loop.
            sections_.push_back(current);
            qsizetype close = text.indexOf(']');
            if (close < 0) {
                unclosedHeader_ = true;
                close = text.size();
            }
            current = Section{sectionPrefix(text.sliced(1, close - 1).trimmed()), line.end, true, -1};
            continue;
        }
        // A '#' line with an '=' outside quotes is an entry: "#a=b" has the key "#a".
        if (line.equals < 0) {
            if (!text.startsWith('#'))
                ++strayLines_;
            continue;
        }
        Entry entry;
        entry.sectionPrefix = current.prefix;
        entry.key = current.prefix;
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
    // An empty file passes: it has neither entries nor stray lines.
    if (unclosedHeader_ || (strayLines_ > 0 && entries_.empty()))
        return false;
    return isText(QByteArrayView(bytes_).sliced(bodyStart_));
}

const IniDocument::Entry* IniDocument::winner(const QString& key) const {
    // The settings layer reads the sections in the order of their names, and the lines of
    // each in file order: of two lines with the same key, the later one read counts.
    const Entry* found = nullptr;
    for (const Entry& entry : entries_) {
        // "Not less" lets the later line win within one section. "A/B/c" can stand in [A] as B\c
        // and in [A\B] as c; the second wins, since "A/" sorts before "A/B/".
        if (entry.key == key && (found == nullptr || !(entry.sectionPrefix < found->sectionPrefix)))
            found = &entry;
    }
    return found;
}

QVariant IniDocument::value(const QString& key) const {
    const Entry* entry = winner(key);
    // A missing key gives an invalid QVariant, while "key=" gives a valid, empty string.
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
        if (entry.key == key)
            edits.push_back(edits.empty() ? valueEdit(entry, encoded) : removal(entry));
    }
    if (edits.empty())
        edits.push_back(addition(key, encoded));
    apply(std::move(edits));
}

void IniDocument::remove(const QString& key) {
    // The slash keeps "UpdaterOld/x" when "Updater" goes. Headers stay, even with no key left
    // under them.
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
    // In "a = 1 ;note" the range covers only the 1. A value of blanks alone leaves an empty range
    // after them, where the text is inserted.
    qsizetype to = entry.end;
    while (to > from && isBlank(bytes_[to - 1]))
        --to;
    return {from, to, encoded};
}

IniDocument::Edit IniDocument::removal(const Entry& entry) const {
    qsizetype lineStart = entry.start;
    while (lineStart > bodyStart_ && isBlank(bytes_[lineStart - 1]))
        --lineStart;
    qsizetype rest = entry.end;
    while (rest < bytes_.size() && isBlank(bytes_[rest]))
        ++rest;
    // An entry alone on its line goes with its indent and line break, leaving no empty line. Of
    // "a=1 ;note" only the bytes before the ';' go.
    const bool firstOnLine = lineStart == bodyStart_ || isBreak(bytes_[lineStart - 1]);
    const bool lastOnLine = rest == bytes_.size() || isBreak(bytes_[rest]);
    // A comment after the value keeps its line.
    if (firstOnLine && lastOnLine)
        return {lineStart, rest + lineBreakLength(rest), {}};
    return {entry.start, entry.end, {}};
}

IniDocument::Edit IniDocument::addition(const QString& key, const QByteArray& encoded) const {
    // Only the first slash divides section from name: "A/B/c" becomes B\c in [A].
    const qsizetype slash = key.indexOf(u'/');
    const QString section = slash < 0 ? QString() : key.left(slash);
    const QString prefix = slash < 0 ? QString() : section + u'/';
    const QByteArray eol = lineBreak();
    const QByteArray line = escapedKey(slash < 0 ? key : key.mid(slash + 1)) + '=' + encoded + eol;

    // After the last key of the last such section that holds one, else under the last
    // header of that name.
    const Section* into = nullptr;
    for (const Section& candidate : sections_) {
        // Text before the first header is a target only if it already holds a key; otherwise a key
        // without a section goes under [General].
        if (candidate.prefix != prefix || (!candidate.hasHeader && candidate.lastEntryEnd < 0))
            continue;
        if (into == nullptr || candidate.lastEntryEnd >= 0 || into->lastEntryEnd < 0)
            into = &candidate;
    }
    if (into != nullptr) {
        qsizetype at = into->lastEntryEnd >= 0 ? into->lastEntryEnd : into->headerEnd;
        // Moves past a trailing comment, so that it stays on its key's line.
        while (at < bytes_.size() && !isBreak(bytes_[at]))
            ++at;
        if (at == bytes_.size())
            return {at, at, eol + line};
        at += lineBreakLength(at);
        return {at, at, line};
    }

    QByteArray text;
    // An empty line sets the new section off; text without a final break needs one more to end its
    // last line.
    if (bytes_.size() > bodyStart_) {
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
    // Last edit first, so that a splice never shifts the offsets of those still to come. The
    // ranges must not overlap.
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.from > b.from; });
    for (const Edit& edit : edits)
        bytes_.replace(edit.from, edit.to - edit.from, edit.text);
    parse();
}

// CR LF counts as 2, a lone CR or LF as 1, anything else and the end of the bytes as 0, so callers
// can add the result without a check.
qsizetype IniDocument::lineBreakLength(qsizetype at) const {
    if (at >= bytes_.size() || !isBreak(bytes_[at]))
        return 0;
    return bytes_[at] == '\r' && at + 1 < bytes_.size() && bytes_[at + 1] == '\n' ? 2 : 1;
}

// The first LF decides for the whole file; with none, new lines end in LF.
QByteArray IniDocument::lineBreak() const {
    const qsizetype first = bytes_.indexOf('\n');
    return first > 0 && bytes_[first - 1] == '\r' ? QByteArray("\r\n") : QByteArray("\n");
}
