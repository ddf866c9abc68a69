#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

// How keys and values are spelt in the INI files of Qt's settings layer, read and written
// as that layer does, so that files it wrote read the same and files written here read the
// same to it.
namespace IniEscaping {

// Keys and section names: '\' stands for '/', "%XX" and "%UXXXX" for the character of
// that code; anything else is itself. Appends to `key`.
void appendUnescapedKey(QByteArrayView escaped, QString& key);
QByteArray escapedKey(const QString& key);

// The text after '=': a string, a list of them, or a typed value ("@Rect(1 2 3 4)").
QVariant decodedValue(QByteArrayView text);
// A string, a whole number or a bool.
QByteArray encodedValue(const QVariant& value);

} // namespace IniEscaping
