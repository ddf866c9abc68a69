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
#include "Injector.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

int pauseMs = 1;

void pause(int milliseconds) {
    if (milliseconds > 0)
        usleep(useconds_t(milliseconds) * 1000);
}

std::uint32_t nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::uint32_t(t.tv_sec * 1000 + t.tv_nsec / 1'000'000);
}

namespace {

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: wlinject [--delay MS] ACTION...\n"
                 "  key CHORD | type TEXT | move X Y | press B | release B | click B |\n"
                 "  scroll N | touch-down X Y | touch-move X Y | touch-up | touch-cancel |\n"
                 "  sleep MS | outputs | hold\n");
    std::exit(2);
}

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
    if (!connectSession(session))
        return 1;

    // Where the outputs are is all some callers ask, on any compositor.
    const bool injects = std::any_of(actions.begin(), actions.end(),
                                     [](const Action& a) { return a.verb != "outputs"; });
    std::unique_ptr<Injector> injector;
    if (!injects) {
    } else if (session.fakeInput) {
        injector = makeFakeInputInjector(session);
    } else if (session.pointerManager && session.seat) {
        injector = makeWlrootsInjector(session);
    } else if (mutterOffersRemoteDesktop()) {
        injector = startMutterInjector(session);
        if (!injector)
            return 1;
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
