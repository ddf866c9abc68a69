#pragma once

// The test session's compositor, as the injectors reach it: its connection, its outputs and
// the globals through which input goes in.

#include "OutputLayout.h"

#include <wayland-client.h>

#include "kde-fake-input-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <cstdint>

struct Session {
    wl_display* display = nullptr;
    wl_seat* seat = nullptr;
    OutputLayout outputs;
    org_kde_kwin_fake_input* fakeInput = nullptr;
    std::uint32_t fakeInputVersion = 0;
    zwlr_virtual_pointer_manager_v1* pointerManager = nullptr;
};

// Connects to the compositor WAYLAND_DISPLAY names and binds what it offers of the above;
// false, with the reason on standard error, where there is no compositor to reach or it
// tells of no outputs.
bool connectSession(Session& session);
