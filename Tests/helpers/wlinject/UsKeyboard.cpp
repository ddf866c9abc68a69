/*
 * Turns command-line text into numbers, chords and code points. Failures come back as an empty
 * optional or, from the decoder, as U+FFFD, so the caller can reject an argument before any input
 * is sent.
 */
#include "UsKeyboard.h"

#include <algorithm>
#include <charconv>
#include <iterator>

std::optional<int> toInt(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text left over, as in "12x", fails just like an empty or overflowing number.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<Chord> parseChord(const UsKeyboard& keyboard, std::string_view text) {
    Chord chord;
    while (true) {
        const std::size_t plus = text.find('+');
        // A lone "+" at the end is the key itself.
        if (plus == std::string_view::npos || plus + 1 == text.size())
            break;
        const std::string_view name = text.substr(0, plus);
        const auto* found = std::find_if(std::begin(modifiers), std::end(modifiers),
                                         [&](const Modifier& m) { return name == m.name; });
        if (found == std::end(modifiers))
            return std::nullopt;
        chord.modifiers.push_back(found);
        // "ctrl+alt+Tab" collects ctrl, then alt, and leaves "Tab" as the key.
        text.remove_prefix(plus + 1);
    }
    const auto key = keyboard.key(text);
    if (!key)
        return std::nullopt;
    chord.key = *key;
    return chord;
}

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const int length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3
                                            : (byte >> 3) == 30                ? 4
                                                                               : 0;
        // A byte that cannot start a sequence, or a sequence cut off by the end, costs one byte,
        // and decoding resumes at the next.
        if (length == 0 || i + std::size_t(length) > text.size()) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // Keeps the lead byte's payload: for C3 A9, C3 & 1F is 3, and (3 << 6) | 29 gives E9.
        char32_t c = length == 1 ? byte : byte & (0x7f >> length);
        for (int k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + std::size_t(k)]) & 0x3f);
        out.push_back(c);
        i += std::size_t(length);
    }
    return out;
}
