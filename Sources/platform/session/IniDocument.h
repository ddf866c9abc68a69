#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// The bytes of a settings file in the INI dialect of Qt's settings layer, which wrote the
// files users already have: "[Section]" headers ("[General]" for keys without one),
// "key=value" lines with percent-escaped keys and backslash-escaped, sometimes quoted
// values, comments from ';' to the end of the line.
//
// Reads a key as that layer reads it. Changes a key by replacing, adding or removing only
// the lines that hold it, so every other byte stays as it was: keys of other programs,
// comments, spacing, lines that are not settings at all.
class IniDocument {
public:
    explicit IniDocument(QByteArray bytes = {});

    const QByteArray& bytes() const { return bytes_; }

    // Whether the bytes read as settings: text (UTF-8 without control characters other
    // than tabs and line breaks) with every section header closed, where a line that is
    // neither a key, a header nor a comment ('#' counts) is allowed only beside keys.
    // Binary noise or a letter is not settings, whatever keys the reader makes of it.
    bool isSettings() const;

    // Keys are full keys: "Section/name", or "name" for the [General] section.
    QVariant value(const QString& key) const;
    QStringList keys() const;

    // `value` is a string, a whole number or a bool.
    void setValue(const QString& key, const QVariant& value);
    // Also every key under it: "Updater" takes "Updater/lastCheckTime" along.
    void remove(const QString& key);

private:
    struct Entry {
        QString key;            // the full key
        QString sectionPrefix;  // "" or "Section/", as the header named it
        qsizetype start = 0;    // the line's first byte
        qsizetype equals = 0;   // the '=' between key and value
        qsizetype end = 0;      // one past its last byte, before a comment or line break
    };
    struct Section {
        QString prefix;
        qsizetype headerEnd = 0;      // where its body starts
        bool hasHeader = false;
        qsizetype lastEntryEnd = -1;  // -1 while it holds no key
    };
    struct Edit {
        qsizetype from;
        qsizetype to;
        QByteArray text;
    };

    void parse();
    const Entry* winner(const QString& key) const;
    Edit valueEdit(const Entry& entry, const QByteArray& encoded) const;
    Edit removal(const Entry& entry) const;
    Edit addition(const QString& key, const QByteArray& encoded) const;
    void apply(std::vector<Edit> edits);
    qsizetype lineBreakLength(qsizetype at) const;
    QByteArray lineBreak() const;

    QByteArray bytes_;
    qsizetype bodyStart_ = 0;  // past a byte-order mark
    std::vector<Entry> entries_;
    std::vector<Section> sections_;
    int strayLines_ = 0;
    bool unclosedHeader_ = false;
};
