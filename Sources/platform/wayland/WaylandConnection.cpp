// Each global is bound at the highest version this code speaks, or the compositor's own
// where that is lower. Only the first seat counts: the compositors we run on have one.
//
// Qt waits on the connection's descriptor alone, which says nothing of events libwayland
// has read but not handled yet, nor of requests still in its buffer: `beforeSleep` is
// where those are seen to.
#include "WaylandConnection.h"

#include "ShmBuffer.h"
#include "WlrLayerShell.h"
#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

struct WaylandConnection::Callbacks {
    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        auto* self = static_cast<WaylandConnection*>(data);
        const Global global{registry, name, interface, version};
        if (global.is(wl_compositor_interface)) {
            self->compositor_ = static_cast<wl_compositor*>(global.bind(wl_compositor_interface, 4));
        } else if (global.is(wl_subcompositor_interface)) {
            self->subcompositor_ =
                static_cast<wl_subcompositor*>(global.bind(wl_subcompositor_interface, 1));
        } else if (global.is(wl_shm_interface)) {
            self->shm_ = static_cast<wl_shm*>(global.bind(wl_shm_interface, 1));
        } else if (global.is(wl_seat_interface)) {
            if (!self->seat_)
                self->seat_ = std::make_unique<WaylandSeat>(registry, name, version, self->input_);
        } else if (global.is(zwlr_layer_shell_v1_interface)) {
            self->layerShell_ =
                static_cast<zwlr_layer_shell_v1*>(global.bind(zwlr_layer_shell_v1_interface, 4));
        } else if (global.is(zxdg_output_manager_v1_interface)) {
            self->outputLayout_ = static_cast<zxdg_output_manager_v1*>(
                global.bind(zxdg_output_manager_v1_interface, 2));
            self->listener_.outputLayoutAdded();
        } else if (global.is(wp_viewporter_interface)) {
            self->viewporter_ = static_cast<wp_viewporter*>(global.bind(wp_viewporter_interface, 1));
        } else if (global.is(wp_fractional_scale_manager_v1_interface)) {
            self->fractionalScale_ = static_cast<wp_fractional_scale_manager_v1*>(
                global.bind(wp_fractional_scale_manager_v1_interface, 1));
        } else if (global.is(wl_output_interface)) {
            self->listener_.outputAdded(global);
        } else {
            self->listener_.globalAdded(global);
        }
    }
    static void globalRemove(void* data, wl_registry*, std::uint32_t name) {
        static_cast<WaylandConnection*>(data)->listener_.globalRemoved(name);
    }

    static constexpr wl_registry_listener listener{global, globalRemove};
};

bool WaylandConnection::Global::is(const wl_interface& kind) const {
    return std::strcmp(interface, kind.name) == 0;
}

void* WaylandConnection::Global::bind(const wl_interface& kind, std::uint32_t highest) const {
    return wl_registry_bind(registry, name, &kind, std::min(version, highest));
}

WaylandConnection::WaylandConnection(Listener& listener, WaylandSeat::Listener& input)
    : listener_(listener), input_(input) {}

WaylandConnection::~WaylandConnection() {
    if (!display_)
        return;
    seat_.reset();
    if (shm_)
        destroyShmBuffers(shm_);
    // On this side only: the globals stay the compositor's.
    for (void* global : {static_cast<void*>(compositor_), static_cast<void*>(subcompositor_),
                         static_cast<void*>(shm_), static_cast<void*>(layerShell_),
                         static_cast<void*>(outputLayout_), static_cast<void*>(viewporter_),
                         static_cast<void*>(fractionalScale_), static_cast<void*>(registry_)}) {
        if (global)
            wl_proxy_destroy(static_cast<wl_proxy*>(global));
    }
    // Closing the connection drops everything else the compositor keeps for us.
    wl_display_flush(display_);
    wl_display_disconnect(display_);
}

bool WaylandConnection::open() {
    display_ = wl_display_connect(nullptr);
    if (!display_)
        return false;
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &Callbacks::listener, this);
    // Globals first, then what the outputs say of themselves.
    for (int i = 0; i < 3; ++i)
        wl_display_roundtrip(display_);
    return true;
}

QSocketNotifier* WaylandConnection::readFromEventLoop(QObject* owner, std::function<void()> read,
                                                      std::function<void()> beforeSleep) {
    auto* notifier = new QSocketNotifier(wl_display_get_fd(display_), QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, std::move(read));
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     owner, std::move(beforeSleep));
    return notifier;
}
