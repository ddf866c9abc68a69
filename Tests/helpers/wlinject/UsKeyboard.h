#pragma once

// Keys as a US keyboard makes them, which the compositors of the test sessions use when
// nobody configured another layout: chords of modifiers and a key, and the keys that type
// a text.

#include <xkbcommon/xkbcommon.h>

#include <linux/input-event-codes.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A whole number, written out in full (as in the arguments); nothing for anything else.
std::optional<int> toInt(std::string_view text);

struct Modifier {
    const char* name;      // as written in a chord
    std::uint32_t code;    // evdev
    const char* wtypeName; // as wtype's -M and -m take it
};
inline constexpr Modifier modifiers[] = {
    {"shift", KEY_LEFTSHIFT, "shift"}, {"ctrl", KEY_LEFTCTRL, "ctrl"},
    {"alt", KEY_LEFTALT, "alt"},       {"altgr", KEY_RIGHTALT, "altgr"},
    {"logo", KEY_LEFTMETA, "logo"},    {"super", KEY_LEFTMETA, "logo"},
};

// A key as a US keyboard makes it: its evdev code, whether it needs shift, and the name of
// its keysym.
struct Stroke {
    std::uint32_t code = 0;
    bool shift = false;
    std::string keysym;
};

struct Chord {
    std::vector<const Modifier*> modifiers;
    Stroke key;
};

// The US layout, which both compositors use when nobody configured another one.
class UsKeyboard {
public:
    UsKeyboard() {
        context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
        keymap_ = context_ ? xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS)
                           : nullptr;
    }
    ~UsKeyboard() {
        xkb_keymap_unref(keymap_);
        xkb_context_unref(context_);
    }
    UsKeyboard(const UsKeyboard&) = delete;
    UsKeyboard& operator=(const UsKeyboard&) = delete;

    bool valid() const { return keymap_; }

    // An evdev code ("30") or a keysym name ("a", "A", "Return").
    std::optional<Stroke> key(std::string_view text) const {
        if (const auto code = toInt(text)) {
            if (*code <= 0)
                return std::nullopt;
            const xkb_keysym_t* syms = nullptr;
            if (xkb_keymap_key_get_syms_by_level(keymap_, xkb_keycode_t(*code + 8), 0, 0, &syms) < 1)
                return std::nullopt;
            return Stroke{std::uint32_t(*code), false, keysymName(syms[0])};
        }
        const std::string name(text);
        const xkb_keysym_t keysym = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
        return keysym == XKB_KEY_NoSymbol ? std::nullopt : find(keysym);
    }

    std::optional<Stroke> character(char32_t c) const {
        if (c == U'\n')
            return find(XKB_KEY_Return);
        if (c == U'\t')
            return find(XKB_KEY_Tab);
        const xkb_keysym_t keysym = xkb_utf32_to_keysym(std::uint32_t(c));
        return keysym == XKB_KEY_NoSymbol ? std::nullopt : find(keysym);
    }

private:
    static std::string keysymName(xkb_keysym_t keysym) {
        char name[64] = "";
        xkb_keysym_get_name(keysym, name, sizeof name);
        return name;
    }

    // The key giving `keysym` on the first or, with shift, the second level.
    std::optional<Stroke> find(xkb_keysym_t keysym) const {
        for (int level = 0; level < 2; ++level)
            for (xkb_keycode_t k = xkb_keymap_min_keycode(keymap_);
                 k <= xkb_keymap_max_keycode(keymap_); ++k) {
                const xkb_keysym_t* syms = nullptr;
                if (xkb_keymap_key_get_syms_by_level(keymap_, k, 0, xkb_level_index_t(level),
                                                     &syms) == 1
                    && syms[0] == keysym)
                    return Stroke{k - 8, level == 1, keysymName(keysym)};
            }
        return std::nullopt;
    }

    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
};

// "ctrl+w", "alt+Tab", "logo+d", "a", "30": modifiers joined by '+', then the key.
std::optional<Chord> parseChord(const UsKeyboard& keyboard, std::string_view text);

// Decodes UTF-8; malformed bytes give U+FFFD, which no key types.
std::u32string decodeUtf8(std::string_view text);
