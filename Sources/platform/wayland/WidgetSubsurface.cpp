// A repaint Qt asks for only schedules a drawing, and drawings come at most every
// renderInterval: a burst of input (keys on the lock's card, the pointer over a menu)
// must not keep the event loop from answering the compositor.
#include "WidgetSubsurface.h"

#include "ShmBuffer.h"
#include "WaylandConnection.h"

#include <QEvent>
#include <QImage>
#include <QTimer>

#include <wayland-client.h>

namespace {

// The widget is drawn at most this often, in milliseconds.
constexpr int renderInterval = 16;

} // namespace

WidgetSubsurface::WidgetSubsurface(const WaylandConnection& connection) : connection_(connection) {}

WidgetSubsurface::~WidgetSubsurface() {
    setWidget(nullptr);
    detach();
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

void WidgetSubsurface::place(wl_surface* parent, QPoint at) {
    if (parent != parent_) {
        detach();
        if (!surface_)
            surface_ = wl_compositor_create_surface(connection_.compositor());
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
    wl_buffer* buffer = makeShmBuffer(connection_.shm(), size, [&](QImage& image) {
        image.fill(Qt::transparent);
        widget_->render(&image, QPoint(), QRegion(),
                        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    });
    if (!buffer)
        return;
    wl_surface_attach(surface_, buffer, 0, 0);
    wl_surface_damage(surface_, 0, 0, size.width(), size.height());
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
