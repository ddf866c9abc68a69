// A repaint Qt asks for only schedules a drawing, and drawings come at most every
// renderInterval: a burst of input (keys on the lock's card, the pointer over a menu)
// must not keep the event loop from answering the compositor.
#include "WidgetSubsurface.h"

#include "ShmBuffer.h"
#include "WaylandConnection.h"

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"

#include <QEvent>
#include <QImage>
#include <QTimer>

#include <wayland-client.h>

#include <cmath>

namespace {

// The widget is drawn at most this often, in milliseconds.
constexpr int renderInterval = 16;

} // namespace

struct WidgetSubsurface::Callbacks {
    // In 120ths.
    static void preferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
        auto* self = static_cast<WidgetSubsurface*>(data);
        const double preferred = scale / 120.0;
        if (preferred == self->preferredScale_)
            return;
        self->preferredScale_ = preferred;
        self->render();
    }
    static constexpr wp_fractional_scale_v1_listener listener{preferredScale};
};

WidgetSubsurface::WidgetSubsurface(const WaylandConnection& connection) : connection_(connection) {}

WidgetSubsurface::~WidgetSubsurface() {
    setWidget(nullptr);
    detach();
    if (fractional_)
        wp_fractional_scale_v1_destroy(fractional_);
    if (viewport_)
        wp_viewport_destroy(viewport_);
    if (surface_)
        wl_surface_destroy(surface_);
}

void WidgetSubsurface::setWidget(QWidget* widget) {
    if (widget_ && widget_ != widget)
        widget_->removeEventFilter(this);
    widget_ = widget;
    if (!widget)
        return;
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->installEventFilter(this);
}

void WidgetSubsurface::place(wl_surface* parent, QPoint at, int scale) {
    outputScale_ = std::max(1, scale);
    if (parent != parent_) {
        detach();
        if (!surface_) {
            surface_ = wl_compositor_create_surface(connection_.compositor());
            if (connection_.viewporter())
                viewport_ = wp_viewporter_get_viewport(connection_.viewporter(), surface_);
            // A scale between whole numbers needs the viewport to draw the buffer at.
            if (viewport_ && connection_.fractionalScale()) {
                fractional_ = wp_fractional_scale_manager_v1_get_fractional_scale(
                    connection_.fractionalScale(), surface_);
                wp_fractional_scale_v1_add_listener(fractional_, &Callbacks::listener, this);
            }
        }
        subsurface_ =
            wl_subcompositor_get_subsurface(connection_.subcompositor(), surface_, parent);
        wl_subsurface_set_desync(subsurface_);
        parent_ = parent;
    }
    wl_subsurface_set_position(subsurface_, at.x(), at.y());
    render();
}

void WidgetSubsurface::detach() {
    if (subsurface_)
        wl_subsurface_destroy(subsurface_);
    subsurface_ = nullptr;
    parent_ = nullptr;
}

void WidgetSubsurface::raise() {
    if (subsurface_)
        wl_subsurface_place_above(subsurface_, parent_);
    render();
}

void WidgetSubsurface::render() {
    if (!widget_ || !subsurface_)
        return;
    const QSize size = widget_->size();
    // Without a viewport the buffer can only be scaled by whole numbers.
    const double scale = viewport_ ? this->scale() : std::ceil(this->scale());
    const QSize pixels(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale)));
    wl_buffer* buffer = makeShmBuffer(connection_.shm(), pixels, [&](QImage& image) {
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        widget_->render(&image, QPoint(), QRegion(),
                        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    });
    if (!buffer)
        return;
    if (viewport_)
        wp_viewport_set_destination(viewport_, size.width(), size.height());
    else
        wl_surface_set_buffer_scale(surface_, int(scale));
    wl_surface_attach(surface_, buffer, 0, 0);
    wl_surface_damage_buffer(surface_, 0, 0, pixels.width(), pixels.height());
    wl_surface_commit(surface_);
    // The subsurface's position is applied with its parent's next commit.
    wl_surface_commit(parent_);
    wl_display_flush(connection_.display());
}

bool WidgetSubsurface::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget_ && event->type() == QEvent::UpdateRequest)
        scheduleRender();
    return false;
}

void WidgetSubsurface::scheduleRender() {
    if (renderPending_)
        return;
    renderPending_ = true;
    QTimer::singleShot(renderInterval, this, [this] {
        renderPending_ = false;
        render();
    });
}
