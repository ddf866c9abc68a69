/*
 * Connects to the Wayland display and fills a Session from the globals its registry announces.
 * Each global is offered to the outputs first, then compared with the seat and the two input
 * interfaces. One that is never announced leaves its pointer null, and main chooses the injector
 * by that.
 */
#include "Session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

void registryGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                    uint32_t version) {
    auto& s = *static_cast<Session*>(data);
    if (s.outputs.bind(registry, name, interface))
        return;
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !s.seat) {
        s.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0) {
        // A bind may not ask for more than is offered: an offer of 5 binds 4, one of 3 binds 3.
        s.fakeInputVersion = std::min(version, 4u);
        s.fakeInput = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, s.fakeInputVersion));
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        s.pointerManager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
}
// Empty but needed, since libwayland aborts on an event without a handler.
void registryGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener = {registryGlobal, registryGlobalRemove};

} // namespace

bool connectSession(Session& session) {
    session.display = wl_display_connect(nullptr);
    if (!session.display) {
        std::fprintf(stderr, "wlinject: cannot connect to the Wayland display\n");
        return false;
    }
    wl_registry_add_listener(wl_display_get_registry(session.display), &registryListener,
                             &session);
    // Globals arrive as events, so they are bound only during this roundtrip; fetch() needs the
    // outputs from it.
    wl_display_roundtrip(session.display);
    if (!session.outputs.fetch(session.display)) {
        std::fprintf(stderr, "wlinject: the compositor lacks xdg-output\n");
        return false;
    }
    return true;
}
