// wlwitness [--on N] [--no-focus] [--fight MS]
//
// A plain Wayland client for leak checks: a white xdg_toplevel, fullscreen on output N
// (outputs counted from the left, 0 by default), that prints one line on standard output
// for every key, button, wheel and touch event reaching it:
//
//     ready <x> <y> <width> <height>
//     keyboard enter        keyboard leave
//     key press <code> <keysym>        key release <code> <keysym>
//     button press <button> <x> <y>    button release <button> <x> <y>
//     axis vertical|horizontal <value>
//     touch down <id> <x> <y>    touch motion <id> <x> <y>    touch up <id>    touch cancel
//
// "ready" comes once the window is shown and has the keyboard, and gives the window's
// place in output-layout coordinates; --no-focus makes it come without the keyboard, for a
// window opened while something else holds it. Key codes are Linux evdev codes, keysyms
// xkb names ("a", "Return"). Buttons are numbered as on X11 (1 left, 2 middle, 3 right);
// x and y are output-layout coordinates. Fullscreen is what gives the window a known place
// on every compositor: a client cannot position a window, and a tiling compositor would
// size it anyway. It runs until it is killed or the compositor goes away.
//
// --fight MS makes it a client that fights for the keyboard instead: a small white square
// (200x200 at the output's top-left corner) on the layer shell's overlay layer, with
// exclusive keyboard, that takes the keyboard back MS milliseconds after it loses it (0: at
// once), the way a lock on KWin has to (keyboard interactivity none, commit, exclusive,
// commit).
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "WlrLayerShell.h"
#include "OutputLayout.h"
#include "xdg-shell-client-protocol.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

struct Witness {
    wl_display* display = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    wl_touch* touch = nullptr;
    OutputLayout outputs;

    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zwlr_layer_surface_v1* layer = nullptr; // instead of the two above, with --fight
    wl_buffer* buffer = nullptr;
    int width = 0, height = 0;                 // of the buffer shown
    int pendingWidth = 0, pendingHeight = 0;   // from the last toplevel configure
    OutputPlace target;                        // the output asked for
    const OutputPlace* shownOn = nullptr;      // the output the surface entered

    xkb_context* xkbContext = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* xkbState = nullptr;

    // With --fight: how long after a leave the keyboard is asked back, and when it is due.
    int fightDelayMs = 0;
    bool retakeDue = false;
    timespec retakeAt{};

    bool waitForKeyboard = true;
    bool hasKeyboard = false;
    bool ready = false;
    double pointerX = 0, pointerY = 0;
};

void reportReadyOnce(Witness& w) {
    if (w.ready || !w.buffer || !w.shownOn || (w.waitForKeyboard && !w.hasKeyboard))
        return;
    w.ready = true;
    std::printf("ready %d %d %d %d\n", w.shownOn->x, w.shownOn->y, w.width, w.height);
}

// A white buffer of the given size, in a memfd the compositor maps.
wl_buffer* whiteBuffer(wl_shm* shm, int width, int height) {
    const int stride = width * 4;
    const std::size_t size = std::size_t(stride) * std::size_t(height);
    const int fd = memfd_create("wlwitness", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, off_t(size)) < 0) {
        std::perror("wlwitness: memfd");
        std::exit(1);
    }
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        std::perror("wlwitness: mmap");
        std::exit(1);
    }
    std::memset(pixels, 0xff, size);
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int(size));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

// ---- the window ----

void surfaceEnter(void* data, wl_surface*, wl_output* output) {
    auto& w = *static_cast<Witness*>(data);
    if (!w.shownOn)
        w.shownOn = w.outputs.find(output);
    reportReadyOnce(w);
}
void surfaceLeave(void*, wl_surface*, wl_output*) {}
const wl_surface_listener surfaceListener = {surfaceEnter, surfaceLeave};

void wmBasePing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener wmBaseListener = {wmBasePing};

void toplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    auto& w = *static_cast<Witness*>(data);
    w.pendingWidth = width;
    w.pendingHeight = height;
}
void toplevelClose(void*, xdg_toplevel*) {}
// Bound at version 1: the later events never come.
const xdg_toplevel_listener toplevelListener = {toplevelConfigure, toplevelClose, nullptr, nullptr};

void xdgSurfaceConfigure(void* data, xdg_surface* xdgSurface, uint32_t serial) {
    auto& w = *static_cast<Witness*>(data);
    xdg_surface_ack_configure(xdgSurface, serial);
    // Zero leaves the size to us: the output's, as a fullscreen window has.
    const int width = w.pendingWidth > 0 ? w.pendingWidth : w.target.width;
    const int height = w.pendingHeight > 0 ? w.pendingHeight : w.target.height;
    if (!w.buffer || width != w.width || height != w.height) {
        if (w.buffer)
            wl_buffer_destroy(w.buffer);
        w.buffer = whiteBuffer(w.shm, width, height);
        w.width = width;
        w.height = height;
        wl_surface_attach(w.surface, w.buffer, 0, 0);
        wl_surface_damage(w.surface, 0, 0, width, height);
    }
    wl_surface_commit(w.surface);
    reportReadyOnce(w);
}
const xdg_surface_listener xdgSurfaceListener = {xdgSurfaceConfigure};

// The fighter's square, at the size it asked for.
constexpr int fighterSide = 200;

void layerConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t, uint32_t) {
    auto& w = *static_cast<Witness*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    if (!w.buffer) {
        w.buffer = whiteBuffer(w.shm, fighterSide, fighterSide);
        w.width = w.height = fighterSide;
        wl_surface_attach(w.surface, w.buffer, 0, 0);
        wl_surface_damage(w.surface, 0, 0, fighterSide, fighterSide);
    }
    wl_surface_commit(w.surface);
    reportReadyOnce(w);
}
void layerClosed(void*, zwlr_layer_surface_v1*) { std::exit(0); }
const zwlr_layer_surface_v1_listener layerListener = {layerConfigure, layerClosed};

// Asks for the keyboard again: interactivity none and back to exclusive, each committed.
void takeKeyboardBack(Witness& w) {
    zwlr_layer_surface_v1_set_keyboard_interactivity(w.layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    wl_surface_commit(w.surface);
    zwlr_layer_surface_v1_set_keyboard_interactivity(w.layer,
                                                     ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    wl_surface_commit(w.surface);
    wl_display_flush(w.display);
}

// ---- keyboard ----

void keyboardKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    auto& w = *static_cast<Witness*>(data);
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            xkb_keymap* keymap = xkb_keymap_new_from_string(
                w.xkbContext, static_cast<const char*>(text), XKB_KEYMAP_FORMAT_TEXT_V1,
                XKB_KEYMAP_COMPILE_NO_FLAGS);
            munmap(text, size);
            if (keymap) {
                xkb_state_unref(w.xkbState);
                xkb_keymap_unref(w.keymap);
                w.keymap = keymap;
                w.xkbState = xkb_state_new(keymap);
            }
        }
    }
    close(fd);
}
void keyboardEnter(void* data, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {
    auto& w = *static_cast<Witness*>(data);
    w.hasKeyboard = true;
    std::printf("keyboard enter\n");
    reportReadyOnce(w);
}
void keyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface*) {
    auto& w = *static_cast<Witness*>(data);
    w.hasKeyboard = false;
    std::printf("keyboard leave\n");
    if (!w.layer)
        return;
    if (w.fightDelayMs == 0) {
        takeKeyboardBack(w);
        return;
    }
    clock_gettime(CLOCK_MONOTONIC, &w.retakeAt);
    const long nanoseconds = w.retakeAt.tv_nsec + long(w.fightDelayMs) * 1'000'000L;
    w.retakeAt.tv_sec += nanoseconds / 1'000'000'000L;
    w.retakeAt.tv_nsec = nanoseconds % 1'000'000'000L;
    w.retakeDue = true;
}
void keyboardKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    const auto& w = *static_cast<Witness*>(data);
    char name[64] = "?";
    // xkb numbers keys 8 higher than evdev, as X11 does.
    if (w.xkbState)
        xkb_keysym_get_name(xkb_state_key_get_one_sym(w.xkbState, key + 8), name, sizeof name);
    std::printf("key %s %u %s\n", state == WL_KEYBOARD_KEY_STATE_PRESSED ? "press" : "release",
                key, name);
}
void keyboardModifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                       uint32_t locked, uint32_t group) {
    auto& w = *static_cast<Witness*>(data);
    if (w.xkbState)
        xkb_state_update_mask(w.xkbState, depressed, latched, locked, 0, 0, group);
}
void keyboardRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener keyboardListener = {keyboardKeymap,    keyboardEnter, keyboardLeave,
                                               keyboardKey,       keyboardModifiers,
                                               keyboardRepeatInfo};

// ---- pointer ----

int xButton(uint32_t code) {
    switch (code) {
    case BTN_LEFT: return 1;
    case BTN_MIDDLE: return 2;
    case BTN_RIGHT: return 3;
    default: return int(code);
    }
}

void pointerEnter(void* data, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
    auto& w = *static_cast<Witness*>(data);
    w.pointerX = wl_fixed_to_double(x);
    w.pointerY = wl_fixed_to_double(y);
}
void pointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {}
void pointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto& w = *static_cast<Witness*>(data);
    w.pointerX = wl_fixed_to_double(x);
    w.pointerY = wl_fixed_to_double(y);
}
void pointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
    const auto& w = *static_cast<Witness*>(data);
    const int originX = w.shownOn ? w.shownOn->x : 0, originY = w.shownOn ? w.shownOn->y : 0;
    std::printf("button %s %d %d %d\n",
                state == WL_POINTER_BUTTON_STATE_PRESSED ? "press" : "release", xButton(button),
                originX + int(w.pointerX), originY + int(w.pointerY));
}
void pointerAxis(void*, wl_pointer*, uint32_t, uint32_t axis, wl_fixed_t value) {
    std::printf("axis %s %g\n", axis == WL_POINTER_AXIS_VERTICAL_SCROLL ? "vertical" : "horizontal",
                wl_fixed_to_double(value));
}
void pointerFrame(void*, wl_pointer*) {}
void pointerAxisSource(void*, wl_pointer*, uint32_t) {}
void pointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void pointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
const wl_pointer_listener pointerListener = {pointerEnter,      pointerLeave,    pointerMotion,
                                             pointerButton,     pointerAxis,     pointerFrame,
                                             pointerAxisSource, pointerAxisStop,
                                             pointerAxisDiscrete, nullptr}; // no axis_value120 below version 8

// ---- touch ----

void touchDown(void* data, wl_touch*, uint32_t, uint32_t, wl_surface*, int32_t id, wl_fixed_t x,
               wl_fixed_t y) {
    const auto& w = *static_cast<Witness*>(data);
    const int originX = w.shownOn ? w.shownOn->x : 0, originY = w.shownOn ? w.shownOn->y : 0;
    std::printf("touch down %d %d %d\n", id, originX + wl_fixed_to_int(x),
                originY + wl_fixed_to_int(y));
}
void touchUp(void*, wl_touch*, uint32_t, uint32_t, int32_t id) { std::printf("touch up %d\n", id); }
void touchMotion(void* data, wl_touch*, uint32_t, int32_t id, wl_fixed_t x, wl_fixed_t y) {
    const auto& w = *static_cast<Witness*>(data);
    const int originX = w.shownOn ? w.shownOn->x : 0, originY = w.shownOn ? w.shownOn->y : 0;
    std::printf("touch motion %d %d %d\n", id, originX + wl_fixed_to_int(x),
                originY + wl_fixed_to_int(y));
}
void touchFrame(void*, wl_touch*) {}
void touchCancel(void*, wl_touch*) { std::printf("touch cancel\n"); }
// Bound at version 5 at most: shape and orientation never come.
const wl_touch_listener touchListener = {touchDown, touchUp, touchMotion, touchFrame, touchCancel,
                                         nullptr, nullptr};

// ---- seat ----

// Without real input devices the seat's keyboard, pointer and touchscreen come and go with
// virtual devices, and one kept across a removal stays dead: take them afresh each time.
void seatCapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    auto& w = *static_cast<Witness*>(data);
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    const bool touch = capabilities & WL_SEAT_CAPABILITY_TOUCH;
    if (keyboard && !w.keyboard) {
        w.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(w.keyboard, &keyboardListener, &w);
    } else if (!keyboard && w.keyboard) {
        if (wl_keyboard_get_version(w.keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
            wl_keyboard_release(w.keyboard);
        else
            wl_keyboard_destroy(w.keyboard);
        w.keyboard = nullptr;
    }
    if (pointer && !w.pointer) {
        w.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(w.pointer, &pointerListener, &w);
    } else if (!pointer && w.pointer) {
        if (wl_pointer_get_version(w.pointer) >= WL_POINTER_RELEASE_SINCE_VERSION)
            wl_pointer_release(w.pointer);
        else
            wl_pointer_destroy(w.pointer);
        w.pointer = nullptr;
    }
    if (touch && !w.touch) {
        w.touch = wl_seat_get_touch(seat);
        wl_touch_add_listener(w.touch, &touchListener, &w);
    } else if (!touch && w.touch) {
        if (wl_touch_get_version(w.touch) >= WL_TOUCH_RELEASE_SINCE_VERSION)
            wl_touch_release(w.touch);
        else
            wl_touch_destroy(w.touch);
        w.touch = nullptr;
    }
}
void seatName(void*, wl_seat*, const char*) {}
const wl_seat_listener seatListener = {seatCapabilities, seatName};

// ---- globals ----

void registryGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                    uint32_t version) {
    auto& w = *static_cast<Witness*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        w.compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        w.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        w.wmBase = static_cast<xdg_wm_base*>(
            wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(w.wmBase, &wmBaseListener, &w);
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        w.layerShell = static_cast<zwlr_layer_shell_v1*>(
            wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, std::min(version, 4u)));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !w.seat) {
        w.seat = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
        wl_seat_add_listener(w.seat, &seatListener, &w);
    } else {
        w.outputs.bind(registry, name, interface);
    }
}
void registryGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener = {registryGlobal, registryGlobalRemove};

// The fighter's loop: what the compositor says, and the keyboard asked back when due.
int fightForTheKeyboard(Witness& w) {
    for (;;) {
        while (wl_display_prepare_read(w.display) != 0)
            wl_display_dispatch_pending(w.display);
        wl_display_flush(w.display);
        int timeout = -1;
        if (w.retakeDue) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const long long left = (w.retakeAt.tv_sec - now.tv_sec) * 1000LL
                                   + (w.retakeAt.tv_nsec - now.tv_nsec) / 1'000'000LL;
            timeout = int(std::max(0LL, left));
        }
        pollfd fd{wl_display_get_fd(w.display), POLLIN, 0};
        const int ready = poll(&fd, 1, timeout);
        if (ready > 0) {
            if (wl_display_read_events(w.display) < 0)
                return 0;
        } else {
            wl_display_cancel_read(w.display);
        }
        if (wl_display_dispatch_pending(w.display) < 0)
            return 0;
        if (ready == 0 && w.retakeDue) {
            w.retakeDue = false;
            if (!w.hasKeyboard)
                takeKeyboardBack(w);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    Witness w;
    int on = 0;
    bool fight = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--on") == 0 && i + 1 < argc) {
            on = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--no-focus") == 0) {
            w.waitForKeyboard = false;
        } else if (std::strcmp(argv[i], "--fight") == 0 && i + 1 < argc) {
            fight = true;
            w.fightDelayMs = std::max(0, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: wlwitness [--on N] [--no-focus] [--fight MS]\n");
            return 2;
        }
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    w.display = wl_display_connect(nullptr);
    if (!w.display) {
        std::fprintf(stderr, "wlwitness: cannot connect to the Wayland display\n");
        return 1;
    }
    w.xkbContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    wl_registry_add_listener(wl_display_get_registry(w.display), &registryListener, &w);
    wl_display_roundtrip(w.display);
    if (!w.compositor || !w.shm || !w.wmBase || !w.seat || !w.outputs.fetch(w.display)) {
        std::fprintf(stderr, "wlwitness: the compositor lacks wl_compositor, wl_shm, "
                             "xdg_wm_base, wl_seat or xdg-output\n");
        return 1;
    }
    const std::vector<OutputPlace> places = w.outputs.places();
    if (on < 0 || on >= int(places.size())) {
        std::fprintf(stderr, "wlwitness: no output %d (there are %zu)\n", on, places.size());
        return 1;
    }
    w.target = places[std::size_t(on)];

    w.surface = wl_compositor_create_surface(w.compositor);
    wl_surface_add_listener(w.surface, &surfaceListener, &w);
    if (fight) {
        if (!w.layerShell) {
            std::fprintf(stderr, "wlwitness: the compositor has no layer shell to fight on\n");
            return 1;
        }
        w.layer = zwlr_layer_shell_v1_get_layer_surface(w.layerShell, w.surface, w.target.output,
                                                        ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "wlwitness");
        zwlr_layer_surface_v1_add_listener(w.layer, &layerListener, &w);
        zwlr_layer_surface_v1_set_anchor(w.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
        zwlr_layer_surface_v1_set_size(w.layer, fighterSide, fighterSide);
        zwlr_layer_surface_v1_set_keyboard_interactivity(w.layer,
                                                         ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
        wl_surface_commit(w.surface);
        return fightForTheKeyboard(w);
    }
    w.xdgSurface = xdg_wm_base_get_xdg_surface(w.wmBase, w.surface);
    xdg_surface_add_listener(w.xdgSurface, &xdgSurfaceListener, &w);
    w.toplevel = xdg_surface_get_toplevel(w.xdgSurface);
    xdg_toplevel_add_listener(w.toplevel, &toplevelListener, &w);
    xdg_toplevel_set_title(w.toplevel, "wlwitness");
    xdg_toplevel_set_app_id(w.toplevel, "tidymote-wlwitness");
    xdg_toplevel_set_fullscreen(w.toplevel, w.target.output);
    wl_surface_commit(w.surface);

    while (wl_display_dispatch(w.display) != -1) {
    }
    return 0;
}
