// wlinject [--delay MS] ACTION...
//
// Real keyboard and pointer input for tests in a Wayland session, in one command shape
// whichever compositor runs. The actions run in order:
//
//     key CHORD     press and release a key, given as an evdev code (30) or an xkb key name
//                   (a, Return, F12), after modifiers joined by '+' (ctrl+w, alt+Tab,
//                   logo+d; modifiers: shift ctrl alt altgr logo super)
//     type TEXT     type TEXT as a US keyboard would
//     move X Y      put the pointer at X,Y in output-layout coordinates
//     press B       press pointer button B (1 left, 2 middle, 3 right)
//     release B     release it
//     click B       press and release it
//     scroll N      turn the wheel N steps down (up when N is negative)
//     touch-down X Y   put a finger on the touchscreen at X,Y in output-layout coordinates
//     touch-move X Y   move it to X,Y
//     touch-up         lift it
//     touch-cancel     end the touch as the compositor does when it takes the touch
//                      back (for a gesture of its own): no tap, no lift
//     sleep MS      wait MS milliseconds
//     outputs       print each output as "X Y WIDTH HEIGHT", leftmost first
//     hold          keep an input device in the seat until terminated (on mutter a
//                   keyboard and a pointer, which also take the other calls' buttons,
//                   so that a press outlives its call there too)
//
// --delay MS (1 by default) is the pause between keys when typing, between a press and its
// release, and between actions.
//
// On KWin everything goes through org_kde_kwin_fake_input, which KWin lists only to an
// executable that a desktop file grants it to (X-KDE-Wayland-Interfaces); only there is
// there a touchscreen, of one finger. A finger stays down when the call that put it down
// ends, until a later call lifts it or cancels the touch. On wlroots
// compositors the pointer goes through zwlr_virtual_pointer_v1 and keys through wtype: the
// virtual-keyboard protocol's XML is in no Debian package. mutter offers clients no input
// protocol at all: there everything goes through its org.gnome.Mutter.RemoteDesktop
// interface on the session bus. Without real input devices the seat loses its keyboard or
// pointer whenever the last virtual one goes, and a client keeps a dead handle: keep one
// device of each in the seat ("hold") while tests run, as scripts/wayland-session does.
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "kde-fake-input-client-protocol.h"
#include "wlcommon/OutputLayout.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QSocketNotifier>

#include <linux/input-event-codes.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: wlinject [--delay MS] ACTION...\n"
                 "  key CHORD | type TEXT | move X Y | press B | release B | click B |\n"
                 "  scroll N | touch-down X Y | touch-move X Y | touch-up | touch-cancel |\n"
                 "  sleep MS | outputs | hold\n");
    std::exit(2);
}

std::optional<int> toInt(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

void pause(int milliseconds) {
    if (milliseconds > 0)
        usleep(useconds_t(milliseconds) * 1000);
}

std::uint32_t nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::uint32_t(t.tv_sec * 1000 + t.tv_nsec / 1'000'000);
}

// ---- keys ----

struct Modifier {
    const char* name;      // as written in a chord
    std::uint32_t code;    // evdev
    const char* wtypeName; // as wtype's -M and -m take it
};
constexpr Modifier modifiers[] = {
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
        text.remove_prefix(plus + 1);
    }
    const auto key = keyboard.key(text);
    if (!key)
        return std::nullopt;
    chord.key = *key;
    return chord;
}

// Decodes UTF-8; malformed bytes give U+FFFD, which no key types.
std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const int length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3
                                            : (byte >> 3) == 30                ? 4
                                                                               : 0;
        if (length == 0 || i + std::size_t(length) > text.size()) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        char32_t c = length == 1 ? byte : byte & (0x7f >> length);
        for (int k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + std::size_t(k)]) & 0x3f);
        out.push_back(c);
        i += std::size_t(length);
    }
    return out;
}

// ---- the session ----

struct Session {
    wl_display* display = nullptr;
    wl_seat* seat = nullptr;
    OutputLayout outputs;
    org_kde_kwin_fake_input* fakeInput = nullptr;
    std::uint32_t fakeInputVersion = 0;
    zwlr_virtual_pointer_manager_v1* pointerManager = nullptr;
};

void registryGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                    uint32_t version) {
    auto& s = *static_cast<Session*>(data);
    if (s.outputs.bind(registry, name, interface))
        return;
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !s.seat) {
        s.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0) {
        s.fakeInputVersion = std::min(version, 4u);
        s.fakeInput = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, s.fakeInputVersion));
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        s.pointerManager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
}
void registryGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener = {registryGlobal, registryGlobalRemove};

// ---- the two ways in ----

class Injector {
public:
    virtual ~Injector() = default;
    virtual bool chord(const Chord& chord) = 0;
    virtual bool type(const std::u32string& text, const UsKeyboard& keyboard) = 0;
    virtual bool move(int x, int y) = 0;
    virtual bool button(std::uint32_t code, bool pressed) = 0;
    virtual bool scrollStep(int direction) = 0;
    // The one finger: down or moved to x,y, lifted, or its touch cancelled.
    enum class Touch { down, move, up, cancel };
    virtual bool touch(Touch, int /*x*/, int /*y*/) {
        std::fprintf(stderr, "wlinject: only KWin takes a touchscreen from wlinject\n");
        return false;
    }
    // Makes sure an input device stays in the seat while this process lives.
    virtual void keepDevice() = 0;
};

int pauseMs = 1; // --delay

constexpr int wheelStep = 15; // what one notch of a mouse wheel reports, in pixels

// KWin: org_kde_kwin_fake_input. KWin applies its own keymap to the evdev codes.
class FakeInputInjector final : public Injector {
public:
    explicit FakeInputInjector(Session& s) : s_(s) {
        org_kde_kwin_fake_input_authenticate(s_.fakeInput, "wlinject", "test input");
    }

    bool chord(const Chord& chord) override {
        if (!keysAvailable())
            return false;
        for (const Modifier* m : chord.modifiers)
            key(m->code, true);
        stroke(chord.key);
        for (auto m = chord.modifiers.rbegin(); m != chord.modifiers.rend(); ++m)
            key((*m)->code, false);
        return sync();
    }

    bool type(const std::u32string& text, const UsKeyboard& keyboard) override {
        if (!keysAvailable())
            return false;
        for (const char32_t c : text) {
            stroke(*keyboard.character(c));
            if (!sync())
                return false;
            pause(pauseMs);
        }
        return true;
    }

    bool move(int x, int y) override {
        if (s_.fakeInputVersion < ORG_KDE_KWIN_FAKE_INPUT_POINTER_MOTION_ABSOLUTE_SINCE_VERSION) {
            std::fprintf(stderr, "wlinject: this KWin cannot place the pointer\n");
            return false;
        }
        org_kde_kwin_fake_input_pointer_motion_absolute(s_.fakeInput, wl_fixed_from_int(x),
                                                        wl_fixed_from_int(y));
        return sync();
    }

    bool button(std::uint32_t code, bool pressed) override {
        org_kde_kwin_fake_input_button(s_.fakeInput, code,
                                       pressed ? WL_POINTER_BUTTON_STATE_PRESSED
                                               : WL_POINTER_BUTTON_STATE_RELEASED);
        return sync();
    }

    bool scrollStep(int direction) override {
        org_kde_kwin_fake_input_axis(s_.fakeInput, WL_POINTER_AXIS_VERTICAL_SCROLL,
                                     wl_fixed_from_int(direction * wheelStep));
        return sync();
    }

    // Each request is a frame of its own, as a touchscreen reports one finger.
    bool touch(Touch what, int x, int y) override {
        if (s_.fakeInputVersion < ORG_KDE_KWIN_FAKE_INPUT_TOUCH_DOWN_SINCE_VERSION) {
            std::fprintf(stderr, "wlinject: this KWin has no touchscreen to fake\n");
            return false;
        }
        switch (what) {
        case Touch::down:
            org_kde_kwin_fake_input_touch_down(s_.fakeInput, finger, wl_fixed_from_int(x),
                                               wl_fixed_from_int(y));
            break;
        case Touch::move:
            org_kde_kwin_fake_input_touch_motion(s_.fakeInput, finger, wl_fixed_from_int(x),
                                                 wl_fixed_from_int(y));
            break;
        case Touch::up:
            org_kde_kwin_fake_input_touch_up(s_.fakeInput, finger);
            break;
        case Touch::cancel:
            org_kde_kwin_fake_input_touch_cancel(s_.fakeInput);
            break;
        }
        org_kde_kwin_fake_input_touch_frame(s_.fakeInput);
        return sync();
    }

    // KWin makes the device when the client authenticates.
    void keepDevice() override { sync(); }

private:
    static constexpr std::uint32_t finger = 0;

    bool keysAvailable() const {
        if (s_.fakeInputVersion >= ORG_KDE_KWIN_FAKE_INPUT_KEYBOARD_KEY_SINCE_VERSION)
            return true;
        std::fprintf(stderr, "wlinject: this KWin cannot inject keys\n");
        return false;
    }
    void key(std::uint32_t code, bool pressed) {
        org_kde_kwin_fake_input_keyboard_key(s_.fakeInput, code,
                                             pressed ? WL_KEYBOARD_KEY_STATE_PRESSED
                                                     : WL_KEYBOARD_KEY_STATE_RELEASED);
    }
    void stroke(const Stroke& s) {
        if (s.shift)
            key(KEY_LEFTSHIFT, true);
        key(s.code, true);
        key(s.code, false);
        if (s.shift)
            key(KEY_LEFTSHIFT, false);
    }
    bool sync() { return wl_display_roundtrip(s_.display) != -1; }

    Session& s_;
};

// wlroots: zwlr_virtual_pointer_v1, and wtype for keys.
class WlrootsInjector final : public Injector {
public:
    explicit WlrootsInjector(Session& s) : s_(s) {}
    ~WlrootsInjector() override {
        if (pointer_) {
            zwlr_virtual_pointer_v1_destroy(pointer_);
            wl_display_roundtrip(s_.display);
        }
    }

    bool chord(const Chord& chord) override {
        std::vector<std::string> arguments{"wtype"};
        for (const Modifier* m : chord.modifiers)
            arguments.insert(arguments.end(), {"-M", m->wtypeName});
        arguments.insert(arguments.end(), {"-k", chord.key.keysym});
        for (auto m = chord.modifiers.rbegin(); m != chord.modifiers.rend(); ++m)
            arguments.insert(arguments.end(), {"-m", (*m)->wtypeName});
        return wtype(arguments);
    }

    bool type(const std::u32string& text, const UsKeyboard&) override {
        std::string utf8;
        for (const char32_t c : text)
            appendUtf8(utf8, c);
        // wtype takes no delay of 0; without one it types back to back.
        if (pauseMs == 0)
            return wtype({"wtype", "--", utf8});
        return wtype({"wtype", "-d", std::to_string(pauseMs), "--", utf8});
    }

    bool move(int x, int y) override {
        const auto rects = s_.outputs.places();
        if (rects.empty() || !ensurePointer())
            return false;
        // Absolute positions are fractions of the whole layout's bounding box.
        int left = rects[0].x, top = rects[0].y, right = left, bottom = top;
        for (const OutputPlace& r : rects) {
            left = std::min(left, r.x);
            top = std::min(top, r.y);
            right = std::max(right, r.x + r.width);
            bottom = std::max(bottom, r.y + r.height);
        }
        if (x < left || y < top || x > right || y > bottom) {
            std::fprintf(stderr, "wlinject: %d,%d is outside the outputs\n", x, y);
            return false;
        }
        zwlr_virtual_pointer_v1_motion_absolute(pointer_, nowMs(), std::uint32_t(x - left),
                                                std::uint32_t(y - top),
                                                std::uint32_t(right - left),
                                                std::uint32_t(bottom - top));
        zwlr_virtual_pointer_v1_frame(pointer_);
        return sync();
    }

    bool button(std::uint32_t code, bool pressed) override {
        if (!ensurePointer())
            return false;
        zwlr_virtual_pointer_v1_button(pointer_, nowMs(), code,
                                       pressed ? WL_POINTER_BUTTON_STATE_PRESSED
                                               : WL_POINTER_BUTTON_STATE_RELEASED);
        zwlr_virtual_pointer_v1_frame(pointer_);
        return sync();
    }

    bool scrollStep(int direction) override {
        if (!ensurePointer())
            return false;
        // axis_discrete carries the distance too; sending axis as well would double it.
        zwlr_virtual_pointer_v1_axis_source(pointer_, WL_POINTER_AXIS_SOURCE_WHEEL);
        zwlr_virtual_pointer_v1_axis_discrete(pointer_, nowMs(), WL_POINTER_AXIS_VERTICAL_SCROLL,
                                              wl_fixed_from_int(direction * wheelStep),
                                              direction);
        zwlr_virtual_pointer_v1_frame(pointer_);
        return sync();
    }

    void keepDevice() override { ensurePointer(); }

private:
    static void appendUtf8(std::string& out, char32_t c) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xc0 | (c >> 6));
            out += char(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += char(0xe0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        } else {
            out += char(0xf0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3f));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    }

    bool ensurePointer() {
        if (!pointer_)
            pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(s_.pointerManager,
                                                                              s_.seat);
        return sync();
    }

    // Runs wtype after what this process sent so far has been handled, so that keys and
    // pointer events arrive in the order given.
    bool wtype(const std::vector<std::string>& arguments) {
        if (!sync())
            return false;
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, "wtype", nullptr, nullptr, argv.data(), environ) != 0) {
            std::fprintf(stderr, "wlinject: cannot run wtype\n");
            return false;
        }
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "wlinject: wtype failed\n");
            return false;
        }
        return true;
    }

    bool sync() { return wl_display_roundtrip(s_.display) != -1; }

    Session& s_;
    zwlr_virtual_pointer_v1* pointer_ = nullptr;
};

// mutter: a RemoteDesktop session on the session bus. Its virtual devices live as long as
// the session, and the session as long as this process stays on the bus. Keys are evdev
// codes, which mutter runs through its own keymap. The only absolute motion it takes is
// relative to a screen-cast stream, which needs PipeWire, so the pointer is placed by
// relative motion from a known corner.
class MutterInjector final : public Injector {
public:
    static constexpr const char* service = "org.gnome.Mutter.RemoteDesktop";

    static bool available() {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        return bus.isConnected()
               && bus.interface()->isServiceRegistered(QString::fromLatin1(service)).value();
    }

    explicit MutterInjector(Session& s) : s_(s) {}
    ~MutterInjector() override {
        if (!session_.isEmpty())
            call(QStringLiteral("Stop"), {});
    }

    // Opens and starts the session; false, with the reason on standard error, when mutter
    // refuses.
    bool start() {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(QString::fromLatin1(service),
                                           QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                                           QString::fromLatin1(service),
                                           QStringLiteral("CreateSession")));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            std::fprintf(stderr, "wlinject: mutter gave no remote-desktop session: %s\n",
                         qPrintable(reply.errorMessage()));
            return false;
        }
        session_ = qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
        return call(QStringLiteral("Start"), {});
    }

    bool chord(const Chord& chord) override {
        for (const Modifier* m : chord.modifiers)
            if (!key(m->code, true))
                return false;
        if (!stroke(chord.key))
            return false;
        for (auto m = chord.modifiers.rbegin(); m != chord.modifiers.rend(); ++m)
            if (!key((*m)->code, false))
                return false;
        return true;
    }

    bool type(const std::u32string& text, const UsKeyboard& keyboard) override {
        for (const char32_t c : text) {
            if (!stroke(*keyboard.character(c)))
                return false;
            pause(pauseMs);
        }
        return true;
    }

    // mutter lets a relative move through when it ends on some output, and otherwise
    // clamps it to the output the pointer is on. So a long move up and left reaches only
    // the current output's corner; a short one from there steps onto the output beyond.
    // Done once per output, that finds the layout's top-left corner, from where one move
    // ending on an output lands exactly.
    bool move(int x, int y) override {
        const auto rects = s_.outputs.places();
        const auto on = [&](const OutputPlace& r) {
            return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
        };
        if (rects.empty() || std::none_of(rects.begin(), rects.end(), on)) {
            std::fprintf(stderr, "wlinject: %d,%d is on no output\n", x, y);
            return false;
        }
        constexpr double far = 1e6;
        constexpr double hop = 16; // well onto the next output, whatever its rounding
        for (std::size_t i = 0; i < rects.size(); ++i) {
            if (!motion(-far, -far) || !motion(-hop, 0) || !motion(0, -hop))
                return false;
        }
        if (!motion(-far, -far))
            return false;
        // The layout's top-left corner: the leftmost output's, with outputs in a row. Where
        // mutter lays its outputs out in device pixels (scaled by whole numbers), a step of
        // relative motion crosses as many of them as the output's scale.
        const OutputPlace& corner = rects.front();
        const double scale = std::max(1, corner.scale);
        return motion((x - corner.x) / scale, (y - corner.y) / scale);
    }

    // A button belongs to the session that pressed it, and mutter releases what a session
    // holds when the session ends, with this process. So that a press outlives the call,
    // as on the other compositors, buttons go through the process that holds the devices
    // while there is one (scripts/wayland-session runs one).
    bool button(std::uint32_t code, bool pressed) override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (holder_ || !bus.interface()->isServiceRegistered(holderName()).value())
            return ownButton(code, pressed);
        QDBusMessage message = QDBusMessage::createMethodCall(holderName(), holderPath(),
                                                              holderName(), QStringLiteral("Button"));
        message.setArguments({code, pressed});
        const QDBusMessage reply = bus.call(message);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            std::fprintf(stderr, "wlinject: the holding injector refused the button: %s\n",
                         qPrintable(reply.errorMessage()));
            return false;
        }
        return true;
    }

    bool scrollStep(int direction) override {
        return call(QStringLiteral("NotifyPointerAxisDiscrete"),
                    {0u /* vertical */, direction});
    }

    // A virtual device enters the seat with its first event. The holding process also
    // takes the other calls' buttons.
    void keepDevice() override {
        key(KEY_LEFTSHIFT, true);
        key(KEY_LEFTSHIFT, false);
        motion(0, 0);
        QDBusConnection bus = QDBusConnection::sessionBus();
        holder_ = std::make_unique<Holder>(*this);
        if (!bus.registerVirtualObject(holderPath(), holder_.get())
            || !bus.registerService(holderName()))
            std::fprintf(stderr, "wlinject: another injector holds the buttons\n");
    }

private:
    static QString holderName() { return QStringLiteral("io.tidymote.TestInjector"); }
    static QString holderPath() { return QStringLiteral("/io/tidymote/TestInjector"); }

    // Button(u code, b pressed), from the other calls.
    class Holder final : public QDBusVirtualObject {
    public:
        explicit Holder(MutterInjector& injector) : injector_(injector) {}
        QString introspect(const QString&) const override {
            return QStringLiteral("<interface name=\"io.tidymote.TestInjector\">"
                                  "<method name=\"Button\"><arg type=\"u\" direction=\"in\"/>"
                                  "<arg type=\"b\" direction=\"in\"/></method></interface>");
        }
        bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
            if (message.member() != QLatin1String("Button")
                || message.signature() != QLatin1String("ub"))
                return false;
            const QVariantList a = message.arguments();
            bus.send(injector_.ownButton(a[0].toUInt(), a[1].toBool())
                         ? message.createReply()
                         : message.createErrorReply(QDBusError::Failed,
                                                    QStringLiteral("mutter refused the button")));
            return true;
        }

    private:
        MutterInjector& injector_;
    };

    bool ownButton(std::uint32_t code, bool pressed) {
        return call(QStringLiteral("NotifyPointerButton"), {int(code), pressed});
    }
    // Waits for the answer: mutter queues each event before it answers, so events keep
    // the order of the calls, within this process and across processes run one after
    // another.
    bool call(const QString& method, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QString::fromLatin1(service), session_,
            QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), method);
        message.setArguments(arguments);
        const QDBusMessage reply = QDBusConnection::sessionBus().call(message);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            std::fprintf(stderr, "wlinject: mutter refused %s: %s\n", qPrintable(method),
                         qPrintable(reply.errorMessage()));
            return false;
        }
        return true;
    }
    bool key(std::uint32_t code, bool pressed) {
        return call(QStringLiteral("NotifyKeyboardKeycode"), {code, pressed});
    }
    bool stroke(const Stroke& s) {
        return (!s.shift || key(KEY_LEFTSHIFT, true)) && key(s.code, true) && key(s.code, false)
               && (!s.shift || key(KEY_LEFTSHIFT, false));
    }
    bool motion(double dx, double dy) {
        return call(QStringLiteral("NotifyPointerMotionRelative"), {dx, dy});
    }

    Session& s_;
    QString session_; // its object path
    std::unique_ptr<Holder> holder_;
};

std::optional<std::uint32_t> buttonCode(std::string_view text) {
    const auto number = toInt(text);
    if (number == 1)
        return BTN_LEFT;
    if (number == 2)
        return BTN_MIDDLE;
    if (number == 3)
        return BTN_RIGHT;
    return std::nullopt;
}

struct Action {
    std::string_view verb;
    std::vector<std::string_view> arguments;
};

// How many arguments each action takes.
int arity(std::string_view verb) {
    if (verb == "move" || verb == "touch-down" || verb == "touch-move")
        return 2;
    if (verb == "key" || verb == "type" || verb == "press" || verb == "release"
        || verb == "click" || verb == "scroll" || verb == "sleep")
        return 1;
    if (verb == "outputs" || verb == "hold" || verb == "touch-up" || verb == "touch-cancel")
        return 0;
    return -1;
}

bool run(const Action& a, Injector* device, Session& session, const UsKeyboard& keyboard) {
    const std::string_view verb = a.verb;
    if (verb == "outputs") {
        for (const OutputPlace& r : session.outputs.places())
            std::printf("%d %d %d %d\n", r.x, r.y, r.width, r.height);
        std::fflush(stdout);
        return true;
    }
    Injector& injector = *device;
    if (verb == "key") {
        const auto chord = parseChord(keyboard, a.arguments[0]);
        return chord && injector.chord(*chord);
    }
    if (verb == "type")
        return injector.type(decodeUtf8(a.arguments[0]), keyboard);
    if (verb == "move")
        return injector.move(*toInt(a.arguments[0]), *toInt(a.arguments[1]));
    if (verb == "press" || verb == "release")
        return injector.button(*buttonCode(a.arguments[0]), verb == "press");
    if (verb == "touch-down" || verb == "touch-move")
        return injector.touch(verb == "touch-down" ? Injector::Touch::down : Injector::Touch::move,
                              *toInt(a.arguments[0]), *toInt(a.arguments[1]));
    if (verb == "touch-up" || verb == "touch-cancel")
        return injector.touch(verb == "touch-up" ? Injector::Touch::up : Injector::Touch::cancel, 0, 0);
    if (verb == "click") {
        if (!injector.button(*buttonCode(a.arguments[0]), true))
            return false;
        pause(pauseMs);
        return injector.button(*buttonCode(a.arguments[0]), false);
    }
    if (verb == "scroll") {
        const int steps = *toInt(a.arguments[0]);
        for (int i = 0; i < std::abs(steps); ++i) {
            if (i > 0)
                pause(pauseMs);
            if (!injector.scrollStep(steps > 0 ? 1 : -1))
                return false;
        }
        return true;
    }
    if (verb == "sleep") {
        wl_display_roundtrip(session.display);
        pause(*toInt(a.arguments[0]));
        return true;
    }
    // hold, until terminated or the compositor goes; the event loop also serves the bus
    injector.keepDevice();
    std::printf("holding\n");
    std::fflush(stdout);
    QSocketNotifier compositor(wl_display_get_fd(session.display), QSocketNotifier::Read);
    QObject::connect(&compositor, &QSocketNotifier::activated, [&session] {
        if (wl_display_dispatch(session.display) == -1)
            QCoreApplication::quit();
    });
    wl_display_flush(session.display);
    QCoreApplication::exec();
    return true;
}

// Checks every argument before anything is injected, so a typo never leaves half a
// sequence (a button held down, say) behind. Texts must be typeable on a US keyboard.
bool valid(const Action& a, const UsKeyboard& keyboard) {
    const std::string_view verb = a.verb;
    if (verb == "key")
        return parseChord(keyboard, a.arguments[0]).has_value();
    if (verb == "type") {
        // wtype could type more, through a keymap of its own; both compositors take the same.
        const std::u32string text = decodeUtf8(a.arguments[0]);
        return std::all_of(text.begin(), text.end(),
                           [&](char32_t c) { return keyboard.character(c).has_value(); });
    }
    if (verb == "move" || verb == "touch-down" || verb == "touch-move")
        return toInt(a.arguments[0]) && toInt(a.arguments[1]);
    if (verb == "press" || verb == "release" || verb == "click")
        return buttonCode(a.arguments[0]).has_value();
    if (verb == "scroll")
        return toInt(a.arguments[0]).has_value();
    if (verb == "sleep")
        return toInt(a.arguments[0]).value_or(-1) >= 0;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<Action> actions;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--delay" && i + 1 < argc) {
            const auto ms = toInt(argv[++i]);
            if (!ms || *ms < 0)
                usage();
            pauseMs = *ms;
            continue;
        }
        const int count = arity(word);
        if (count < 0 || i + count >= argc)
            usage();
        Action action{word, {}};
        for (int k = 0; k < count; ++k)
            action.arguments.push_back(argv[++i]);
        actions.push_back(std::move(action));
    }
    if (actions.empty())
        usage();

    const UsKeyboard keyboard;
    if (!keyboard.valid()) {
        std::fprintf(stderr, "wlinject: cannot load the US keymap (xkb-data)\n");
        return 1;
    }
    for (const Action& a : actions) {
        if (!valid(a, keyboard)) {
            std::fprintf(stderr, "wlinject: bad argument to %.*s\n", int(a.verb.size()),
                         a.verb.data());
            return 2;
        }
    }

    // For QtDBus, which the injector for mutter speaks; it takes no arguments of ours.
    int qtArgc = 1;
    QCoreApplication application(qtArgc, argv);

    Session session;
    session.display = wl_display_connect(nullptr);
    if (!session.display) {
        std::fprintf(stderr, "wlinject: cannot connect to the Wayland display\n");
        return 1;
    }
    wl_registry_add_listener(wl_display_get_registry(session.display), &registryListener,
                             &session);
    wl_display_roundtrip(session.display);
    if (!session.outputs.fetch(session.display)) {
        std::fprintf(stderr, "wlinject: the compositor lacks xdg-output\n");
        return 1;
    }

    // Where the outputs are is all some callers ask, on any compositor.
    const bool injects = std::any_of(actions.begin(), actions.end(),
                                     [](const Action& a) { return a.verb != "outputs"; });
    std::unique_ptr<Injector> injector;
    if (!injects) {
    } else if (session.fakeInput) {
        injector = std::make_unique<FakeInputInjector>(session);
    } else if (session.pointerManager && session.seat) {
        injector = std::make_unique<WlrootsInjector>(session);
    } else if (MutterInjector::available()) {
        auto mutter = std::make_unique<MutterInjector>(session);
        if (!mutter->start())
            return 1;
        injector = std::move(mutter);
    } else {
        char self[4096] = "";
        const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
        if (length > 0)
            self[length] = '\0';
        std::fprintf(stderr,
                     "wlinject: the compositor offers no way to inject input: neither "
                     "zwlr_virtual_pointer_manager_v1 nor org_kde_kwin_fake_input (KWin lists "
                     "it only to executables granted it by a desktop file's "
                     "X-KDE-Wayland-Interfaces; this one is %s), and no "
                     "org.gnome.Mutter.RemoteDesktop on the session bus\n",
                     self);
        return 1;
    }

    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (i > 0)
            pause(pauseMs);
        if (!run(actions[i], injector.get(), session, keyboard))
            return 1;
    }
    injector.reset();
    wl_display_disconnect(session.display);
    return 0;
}
