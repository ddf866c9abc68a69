/*
 * Walks the packed settings block one record at a time until name and type both match, then hands
 * back a copy of the value's bytes. The two public lookups share that walk, and the integer one
 * decodes its four bytes in the block's own byte order. Nothing is kept between calls, so each
 * lookup starts again at the first record.
 */
#include "XSettings.h"

#include <QtEndian>

namespace XSettings {

namespace {

enum class Type : uchar { integer = 0, string = 1, colour = 2 };

// The setting `name` of type `wanted`: its value's bytes (4 for an integer, the text for
// a string), or nothing.
std::optional<QByteArray> find(const QByteArray& data, const QByteArray& name, Type wanted) {
    // Layout: byte order, 3 pad, serial, count; then per setting: type, pad, name length,
    // name padded to 4, last-change serial, value (int: 4 bytes; string: length + bytes
    // padded to 4; colour: 8 bytes).
    if (data.size() < 12)
        return std::nullopt;
    const bool bigEndian = data.at(0) == 1;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype size = data.size();
    // Neither reader checks bounds: the caller must have compared the offset with `size` first.
    auto card16 = [&](qsizetype at) {
        return bigEndian ? qFromBigEndian<quint16>(bytes + at)
                         : qFromLittleEndian<quint16>(bytes + at);
    };
    auto card32 = [&](qsizetype at) {
        return bigEndian ? qFromBigEndian<quint32>(bytes + at)
                         : qFromLittleEndian<quint32>(bytes + at);
    };
    // Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8.
    auto padded = [](qsizetype n) { return (n + 3) & ~qsizetype(3); };

    const quint32 count = card32(8);
    qsizetype at = 12;
    for (quint32 i = 0; i < count; ++i) {
        if (at + 4 > size)
            return std::nullopt;
        const auto type = Type(bytes[at]);
        const qsizetype nameLength = card16(at + 2);
        const qsizetype nameAt = at + 4;
        // Steps over the padded name and the last-change serial to the value. A 13-byte name in
        // the first record starts at 16, so its value is at 16 + 16 + 4 = 36.
        at = nameAt + padded(nameLength) + 4;
        if (at > size)
            return std::nullopt;
        const bool match = type == wanted && data.mid(nameAt, nameLength) == name;
        switch (type) {
        case Type::integer:
            if (at + 4 > size)
                return std::nullopt;
            if (match)
                return data.mid(at, 4);
            at += 4;
            break;
        case Type::string: {
            if (at + 4 > size)
                return std::nullopt;
            const qsizetype length = card32(at);
            // Compared by subtraction, which the check above keeps from going below zero; adding a
            // huge length to `at` could overflow where qsizetype is narrow.
            if (length > size - at - 4)
                return std::nullopt;
            if (match)
                return data.mid(at + 4, length);
            at += 4 + padded(length);
            break;
        }
        case Type::colour:
            // No bytes are read here, so a colour cut short is left to the next pass's bounds
            // check.
            at += 8;
            break;
        default:
            // An unknown type has an unknown length, so the next record cannot be found.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<int> integer(const QByteArray& data, const QByteArray& name) {
    const std::optional<QByteArray> value = find(data, name, Type::integer);
    if (!value)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const uchar*>(value->constData());
    // A found value implies at least 12 bytes of data, so byte 0 exists. The cast restores the
    // sign: 0xFFFFFFFF becomes -1.
    return qint32(data.at(0) == 1 ? qFromBigEndian<quint32>(bytes)
                                  : qFromLittleEndian<quint32>(bytes));
}

std::optional<QByteArray> string(const QByteArray& data, const QByteArray& name) {
    return find(data, name, Type::string);
}

} // namespace XSettings
