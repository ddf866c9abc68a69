// bench_layer_floor [--countdown] [--clear] [N]
//
// The floor for a Wayland lock: the least a layer-shell client does to hold the keyboard.
// One black overlay surface with exclusive keyboard interactivity on every output, drawn
// from a single 1x1 buffer that the viewporter stretches over the output; each wake-up
// reads the connection with one wl_display_dispatch, and key presses are counted, nothing
// more. Prints "held" once one of its surfaces has the keyboard and, given N, "counted"
// when N presses have arrived. Runs until it is killed or the compositor goes away.
//
// With --countdown it also does the least a lock's card must do to show a countdown: a
// card-sized subsurface on the first cover (desynchronised, as a card's is), and once a
// second one digit's cell of it drawn anew, damaged and committed alone. It is drawn only
// into a buffer the compositor has let go of: two take turns, since a compositor may keep
// the one it shows until another replaces it.
//
// With --clear the covers are transparent, as a keyboard lock's are, which leave the desktop
// in sight: the compositor then draws what is below them too.
#define _GNU_SOURCE
#include <wayland-client.h>

#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <unistd.h>

// Control runs from registry events into static state and then into the dispatch loop. The first
// roundtrip binds the globals and only notes the outputs; once those are checked, main makes the
// shared black buffer and gives each noted output a surface. No surface has content until its
// configure event arrives, and that handler attaches the buffer at the size it was given. The
// keyboard is fetched when the seat reports one, and its enter and key events produce the two
// lines printed to stdout.
struct cover {
    struct wl_output* output;
    struct wl_surface* surface;
    struct zwlr_layer_surface_v1* layer;
    struct wp_viewport* viewport;
};

enum { maxCovers = 16 };

static struct wl_compositor* compositor;
static struct wl_subcompositor* subcompositor;
static struct wl_shm* shm;
static struct zwlr_layer_shell_v1* layerShell;
static struct wp_viewporter* viewporter;
static struct wl_seat* seat;
static struct wl_keyboard* keyboard;
// What every cover shows: black, or nothing (--clear).
static struct wl_buffer* coverPixel;
// Slots 0 to coverCount - 1 are in use. During the first roundtrip a slot holds just its output;
// cover() fills in the rest. Being static, a slot's address stays valid as listener data.
static struct cover covers[maxCovers];
static int coverCount;
static long wanted, presses;
static int held;

// The countdown's card: its size and one digit's cell, in pixels (the app's card and a
// digit of its 13-point countdown).
enum { cardWidth = 380, cardHeight = 280, cellX = 257, cellY = 148, cellWidth = 13, cellHeight = 16 };
static struct wl_surface* card;
static struct cardBuffer {
    struct wl_buffer* buffer;
    uint32_t* pixels;
    int busy;
} cardBuffers[2];
static unsigned ticks;

static void cardReleased(void* data, struct wl_buffer* buffer) {
    (void)buffer;
    ((struct cardBuffer*)data)->busy = 0;
}

static const struct wl_buffer_listener cardBufferListener = {cardReleased};

// The cell drawn anew, a shade for each second, and committed as the only damage.
static void tick(void) {
    struct cardBuffer* free = !cardBuffers[0].busy ? &cardBuffers[0] : !cardBuffers[1].busy ? &cardBuffers[1] : NULL;
    if (!card || !free)
        return;
    const uint32_t shade = 0xff000000u | (0x010101u * (0x40u + (ticks++ % 10u) * 0x10u));
    for (int y = cellY; y < cellY + cellHeight; ++y)
        for (int x = cellX; x < cellX + cellWidth; ++x)
            free->pixels[y * cardWidth + x] = shade;
    wl_surface_attach(card, free->buffer, 0, 0);
    wl_surface_damage_buffer(card, cellX, cellY, cellWidth, cellHeight);
    wl_surface_commit(card);
    free->busy = 1;
}

static void layerConfigure(void* data, struct zwlr_layer_surface_v1* layer, uint32_t serial,
                           uint32_t width, uint32_t height) {
    struct cover* cover = data;
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    wp_viewport_set_destination(cover->viewport, (int32_t)width, (int32_t)height);
    wl_surface_attach(cover->surface, coverPixel, 0, 0);
    wl_surface_damage(cover->surface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(cover->surface);
}

static void layerClosed(void* data, struct zwlr_layer_surface_v1* layer) {
    (void)data;
    (void)layer;
}

static const struct zwlr_layer_surface_v1_listener layerListener = {layerConfigure, layerClosed};

static void cover(struct wl_output* output) {
    if (coverCount == maxCovers)
        return;
    struct cover* c = &covers[coverCount++];
    c->output = output;
    c->surface = wl_compositor_create_surface(compositor);
    c->viewport = wp_viewporter_get_viewport(viewporter, c->surface);
    c->layer = zwlr_layer_shell_v1_get_layer_surface(layerShell, c->surface, output,
                                                     ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "floor");
    // No size is ever requested, which the protocol allows only when opposite edges are anchored;
    // the compositor then picks the width and height and sends them in configure.
    zwlr_layer_surface_v1_set_anchor(c->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP
                                                   | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM
                                                   | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT
                                                   | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // -1 asks to ignore the space other layer surfaces, such as panels, have reserved, so the
    // surface reaches the output's edges.
    zwlr_layer_surface_v1_set_exclusive_zone(c->layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        c->layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    zwlr_layer_surface_v1_add_listener(c->layer, &layerListener, c);
    // This first commit must carry no buffer: it asks for the initial configure, and attaching
    // before that is a protocol error.
    wl_surface_commit(c->surface);
}

static void keymap(void* data, struct wl_keyboard* k, uint32_t format, int32_t fd, uint32_t size) {
    (void)data, (void)k, (void)format, (void)size;
    // The descriptor belongs to the client, so each keymap event would leak one if it were not
    // closed, even though the keymap goes unread.
    close(fd);
}

static void enter(void* data, struct wl_keyboard* k, uint32_t serial, struct wl_surface* surface,
                  struct wl_array* keys) {
    (void)data, (void)k, (void)serial, (void)surface, (void)keys;
    // Focus may enter more than once, for instance when it moves between covers; the flag keeps
    // the line to one.
    if (!held) {
        held = 1;
        printf("held\n");
        // Stdout is fully buffered when piped, so without the flush a waiting reader would not see
        // the line in time.
        fflush(stdout);
    }
}

static void leave(void* data, struct wl_keyboard* k, uint32_t serial, struct wl_surface* surface) {
    (void)data, (void)k, (void)serial, (void)surface;
}

static void key(void* data, struct wl_keyboard* k, uint32_t serial, uint32_t time, uint32_t code,
                uint32_t state) {
    (void)data, (void)k, (void)serial, (void)time, (void)code;
    // Releases stop at the first test and leave the count alone. Equality makes the line print
    // once: with N = 3 it comes at the third press and not at the fourth. With wanted at 0 it
    // never matches, since the count is at least 1 here.
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED && ++presses == wanted) {
        printf("counted\n");
        fflush(stdout);
    }
}

static void modifiers(void* data, struct wl_keyboard* k, uint32_t serial, uint32_t depressed,
                      uint32_t latched, uint32_t locked, uint32_t group) {
    (void)data, (void)k, (void)serial, (void)depressed, (void)latched, (void)locked, (void)group;
}

static void repeatInfo(void* data, struct wl_keyboard* k, int32_t rate, int32_t delay) {
    (void)data, (void)k, (void)rate, (void)delay;
}

static const struct wl_keyboard_listener keyboardListener = {keymap, enter, leave, key, modifiers,
                                                             repeatInfo};

static void capabilities(void* data, struct wl_seat* s, uint32_t caps) {
    (void)data;
    // Capabilities can be sent again when devices change; the second test avoids a duplicate
    // keyboard, which would count every press twice.
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !keyboard) {
        keyboard = wl_seat_get_keyboard(s);
        wl_keyboard_add_listener(keyboard, &keyboardListener, NULL);
    }
}

static void seatName(void* data, struct wl_seat* s, const char* name) {
    (void)data, (void)s, (void)name;
}

static const struct wl_seat_listener seatListener = {capabilities, seatName};

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    if (strcmp(interface, wl_compositor_interface.name) == 0) {
        compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 4);
    } else if (strcmp(interface, wl_subcompositor_interface.name) == 0) {
        subcompositor = wl_registry_bind(registry, name, &wl_subcompositor_interface, 1);
    } else if (strcmp(interface, wl_shm_interface.name) == 0) {
        shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    } else if (strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        layerShell = wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1);
    } else if (strcmp(interface, wp_viewporter_interface.name) == 0) {
        viewporter = wl_registry_bind(registry, name, &wp_viewporter_interface, 1);
    } else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat) {
        seat = wl_registry_bind(registry, name, &wl_seat_interface, version < 5 ? version : 5);
        wl_seat_add_listener(seat, &seatListener, NULL);
    } else if (strcmp(interface, wl_output_interface.name) == 0) {
        struct wl_output* output = wl_registry_bind(registry, name, &wl_output_interface, 1);
        // Outputs announced after the start are covered at once.
        if (coverPixel)
            cover(output);
        else if (coverCount < maxCovers)
            covers[coverCount++].output = output;
    }
}

static void globalRemove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registryListener = {global, globalRemove};

// A buffer of width x height pixels in shared memory, its pixels mapped at *pixels (or
// unmapped, given NULL), all of them `fill`.
static struct wl_buffer* shmBuffer(int width, int height, uint32_t format, uint32_t fill, uint32_t** pixels) {
    const int bytes = width * height * 4;
    const int fd = memfd_create("floor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, bytes) != 0)
        return NULL;
    uint32_t* memory = mmap(NULL, (size_t)bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED)
        return NULL;
    for (int i = 0; i < width * height; ++i)
        memory[i] = fill;
    if (pixels)
        *pixels = memory;
    else
        munmap(memory, (size_t)bytes);
    struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, bytes);
    struct wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, format);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

// The card on the first cover, drawn whole once.
static int makeCard(void) {
    for (int i = 0; i < 2; ++i) {
        struct cardBuffer* b = &cardBuffers[i];
        b->buffer = shmBuffer(cardWidth, cardHeight, WL_SHM_FORMAT_ARGB8888, 0xff202020u, &b->pixels);
        if (!b->buffer)
            return 0;
        wl_buffer_add_listener(b->buffer, &cardBufferListener, b);
    }
    card = wl_compositor_create_surface(compositor);
    struct wl_subsurface* sub = wl_subcompositor_get_subsurface(subcompositor, card, covers[0].surface);
    wl_subsurface_set_desync(sub);
    wl_subsurface_set_position(sub, 450, 260);
    wl_surface_attach(card, cardBuffers[0].buffer, 0, 0);
    wl_surface_damage_buffer(card, 0, 0, cardWidth, cardHeight);
    wl_surface_commit(card);
    cardBuffers[0].busy = 1;
    // The position is the parent's state.
    wl_surface_commit(covers[0].surface);
    return 1;
}

int main(int argc, char** argv) {
    int countdown = 0, clear = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--countdown") == 0)
            countdown = 1;
        else if (strcmp(argv[i], "--clear") == 0)
            clear = 1;
        else
            wanted = atol(argv[i]);
    }
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "bench_layer_floor: no Wayland display\n");
        return 1;
    }
    wl_registry_add_listener(wl_display_get_registry(display), &registryListener, NULL);
    wl_display_roundtrip(display);
    if (!compositor || !subcompositor || !shm || !layerShell || !viewporter || !seat || coverCount == 0) {
        fprintf(stderr, "bench_layer_floor: the compositor lacks the layer shell, the viewporter, "
                        "a seat or outputs\n");
        return 1;
    }
    coverPixel = clear ? shmBuffer(1, 1, WL_SHM_FORMAT_ARGB8888, 0x00000000u, NULL)
                       : shmBuffer(1, 1, WL_SHM_FORMAT_XRGB8888, 0xff000000u, NULL);
    if (!coverPixel) {
        fprintf(stderr, "bench_layer_floor: no shared memory\n");
        return 1;
    }
    const int announced = coverCount;
    coverCount = 0;
    for (int i = 0; i < announced; ++i)
        cover(covers[i].output);
    if (!countdown) {
        while (wl_display_dispatch(display) != -1) {
        }
        return 0;
    }
    // The covers configured first: the card goes on one that shows.
    wl_display_roundtrip(display);
    if (!makeCard()) {
        fprintf(stderr, "bench_layer_floor: no shared memory\n");
        return 1;
    }
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    const struct itimerspec second = {{1, 0}, {1, 0}};
    timerfd_settime(timer, 0, &second, NULL);
    for (;;) {
        while (wl_display_prepare_read(display) != 0)
            wl_display_dispatch_pending(display);
        wl_display_flush(display);
        struct pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {timer, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            wl_display_cancel_read(display);
            continue;
        }
        if (fds[0].revents & POLLIN) {
            if (wl_display_read_events(display) < 0)
                return 0;
        } else {
            wl_display_cancel_read(display);
        }
        if (fds[0].revents & (POLLHUP | POLLERR))
            return 0;
        if (wl_display_dispatch_pending(display) < 0)
            return 0;
        if (fds[1].revents & POLLIN) {
            uint64_t expirations;
            if (read(timer, &expirations, sizeof expirations) > 0)
                tick();
        }
    }
}
