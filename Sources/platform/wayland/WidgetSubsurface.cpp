// Qt paints nothing of the widget itself. The widget sits in a graphics scene that no view
// shows, the one way Qt lets a widget be drawn elsewhere: what Qt would repaint then comes
// to the item that holds it in the scene, as the areas to paint again, and those are
// painted here into a buffer of ours, where the compositor shows them. A widget shown as
// a window of its own would have Qt paint a copy in a buffer of Qt's, and on Wayland load
// a whole graphics stack for that window's decorations.
#include "WidgetSubsurface.h"

#include "Log.h"
#include "RepaintAtOnce.h"
#include "WaylandConnection.h"

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <wayland-client.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace {

// Changes closer together than this wait for the compositor's next frame.
constexpr auto frameInterval = std::chrono::milliseconds(16);

// `region` scaled by `scale`, grown to whole pixels.
QRegion scaledOut(const QRegion& region, double scale) {
    QRegion scaled;
    for (const QRect& rect : region) {
        const int left = int(std::floor(rect.x() * scale));
        const int top = int(std::floor(rect.y() * scale));
        const int right = int(std::ceil((rect.x() + rect.width()) * scale));
        const int bottom = int(std::ceil((rect.y() + rect.height()) * scale));
        scaled += QRect(left, top, right - left, bottom - top);
    }
    return scaled;
}

std::string describe(const QRegion& region) {
    std::string text;
    for (const QRect& rect : region) {
        if (!text.empty())
            text += ';';
        text += std::to_string(rect.x()) + ',' + std::to_string(rect.y()) + ','
                + std::to_string(rect.width()) + ',' + std::to_string(rect.height());
    }
    return text;
}

} // namespace

// Holds the widget in the scene, and paints nothing: what Qt would have it paint, it notes.
// Its cache stands in for what the widget showed last, so that Qt asks it to paint only
// what changed since: the areas Qt would repaint.
class WidgetSubsurface::PaintedAreas final : public QGraphicsProxyWidget {
public:
    PaintedAreas() { setCacheMode(QGraphicsItem::ItemCoordinateCache); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) override {
        areas_ += painter->hasClipping() ? painter->clipRegion() : QRegion(option->exposedRect.toAlignedRect());
    }
    // What Qt asked to paint since the last call, in the widget's coordinates.
    QRegion take() { return std::exchange(areas_, QRegion()); }

private:
    QRegion areas_;
};

struct WidgetSubsurface::Callbacks {
    // In 120ths.
    static void preferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
        auto* self = static_cast<WidgetSubsurface*>(data);
        const double preferred = scale / 120.0;
        if (preferred == self->preferredScale_)
            return;
        self->preferredScale_ = preferred;
        if (QWidget* widget = self->widget())
            self->changed(widget->rect());
    }
    static constexpr wp_fractional_scale_v1_listener scaleListener{preferredScale};

    static void frameDone(void* data, wl_callback*, std::uint32_t) {
        auto* self = static_cast<WidgetSubsurface*>(data);
        self->dropFrame();
        // Changes came close together: more may follow, and are drawn at the next frame.
        if (!self->changed_.isEmpty())
            self->draw(true);
    }
    static constexpr wl_callback_listener frameListener{frameDone};
};

WidgetSubsurface::WidgetSubsurface(const WaylandConnection& connection)
    : connection_(connection), scene_(new QGraphicsScene(this)) {
    // Something changed: the scene, drawn onto a single pixel, has the proxy paint what did.
    connect(scene_, &QGraphicsScene::changed, this, [this] {
        if (!widget())
            return;
        QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&pixel);
            scene_->render(&painter, QRectF(0, 0, 1, 1), QRectF(proxy_->scenePos(), QSizeF(1, 1)));
        }
        changed(proxy_->take());
    });
}

WidgetSubsurface::~WidgetSubsurface() {
    setWidget(nullptr);
    detach();
    buffers_.reset();
    if (fractional_)
        wp_fractional_scale_v1_destroy(fractional_);
    if (viewport_)
        wp_viewport_destroy(viewport_);
    if (surface_)
        wl_surface_destroy(surface_);
}

void WidgetSubsurface::setWidget(QWidget* widget) {
    // Whatever it is, it is drawn whole next time.
    drawnSize_ = QSize();
    if (proxy_ && proxy_->widget() == widget)
        return;
    if (proxy_) {
        // Hidden first: unembedded while shown, Qt would paint it into a window of its own.
        if (QWidget* old = proxy_->widget()) {
            old->removeEventFilter(this);
            old->hide();
        }
        proxy_->setWidget(nullptr);
        delete proxy_;
        proxy_ = nullptr;
    }
    if (!widget)
        return;
    proxy_ = new PaintedAreas;
    proxy_->setWidget(widget);
    scene_->addItem(proxy_);
    widget->installEventFilter(this);
}

bool WidgetSubsurface::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != RepaintAtOnceEvent::kind() || watched != widget())
        return false;
    const auto* repaint = static_cast<RepaintAtOnceEvent*>(event);
    QWidget* widget = this->widget();
    if (repaint->widget != widget && !widget->isAncestorOf(repaint->widget))
        return false;
    const QRect area(repaint->widget->mapTo(widget, repaint->area.topLeft()), repaint->area.size());
    if (!repaint->paint) {
        changed(area);
    } else {
        const auto same = std::find_if(atOnce_.begin(), atOnce_.end(), [&](const AtOnce& earlier) {
            return earlier.part == repaint->widget;
        });
        if (same != atOnce_.end())
            same->area |= area;
        else
            atOnce_.push_back({repaint->widget, area, repaint->paint});
        changed_ += area;
        update();
    }
    event->accept();
    return true;
}

QWidget* WidgetSubsurface::widget() const { return proxy_ ? proxy_->widget() : nullptr; }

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
                wp_fractional_scale_v1_add_listener(fractional_, &Callbacks::scaleListener, this);
            }
            buffers_.emplace(connection_.shm());
            buffers_->setOnReleased([this] {
                if (!frame_ && !changed_.isEmpty())
                    draw();
            });
        }
        subsurface_ =
            wl_subcompositor_get_subsurface(connection_.subcompositor(), surface_, parent);
        wl_subsurface_set_desync(subsurface_);
        parent_ = parent;
    }
    wl_subsurface_set_position(subsurface_, at.x(), at.y());
    // The surface keeps what it showed on another parent; a first drawing, or one at another
    // scale, is drawn whole.
    if (QWidget* widget = this->widget(); widget && (drawnSize_.isEmpty() || this->scale() != drawnScale_))
        changed_ = repainted_ = widget->rect();
    dropFrame();
    if (!changed_.isEmpty())
        draw();
    // The subsurface's position is applied with its parent's next commit.
    wl_surface_commit(parent_);
    wl_display_flush(connection_.display());
}

void WidgetSubsurface::detach() {
    // An unmapped surface gets no frames.
    dropFrame();
    if (subsurface_)
        wl_subsurface_destroy(subsurface_);
    subsurface_ = nullptr;
    parent_ = nullptr;
}

void WidgetSubsurface::raise() {
    if (!subsurface_)
        return;
    wl_subsurface_place_above(subsurface_, parent_);
    wl_surface_commit(parent_);
    update();
    wl_display_flush(connection_.display());
}

void WidgetSubsurface::dropFrame() {
    if (frame_)
        wl_callback_destroy(frame_);
    frame_ = nullptr;
}

void WidgetSubsurface::changed(const QRegion& region) {
    changed_ += region;
    repainted_ += region;
    update();
}

bool WidgetSubsurface::paintAtOnce(ShmBufferPool::Buffer& buffer, double scale) {
    QWidget* window = widget();
    if (atOnce_.empty() || !repainted_.isEmpty())
        return false;
    // What each part paints, where it sits in the window: what changed in it, and what else
    // the buffer lacks within it (what changed there before, when this buffer did not
    // show), as the buffer's whole pixels cover it.
    const QRegion stale = scaledOut(buffer.stale, 1 / scale);
    struct Painted {
        QPoint at;
        QRect area;
    };
    std::vector<Painted> painted;
    QRegion covered;
    for (const AtOnce& atOnce : atOnce_) {
        if (!atOnce.part || !atOnce.part->isVisible())
            return false;
        const QRect within(atOnce.part->mapTo(window, QPoint()), atOnce.part->size());
        const QRect changed = atOnce.area | (stale & within).boundingRect();
        const QRect area =
            scaledOut(scaledOut(changed, scale), 1 / scale).boundingRect() & window->rect();
        // Where the pixels reach past the part (at scales between whole numbers), nothing
        // else may show there but the face behind.
        if (!within.contains(area)) {
            for (QWidget* other : window->findChildren<QWidget*>()) {
                if (other != atOnce.part && other->isVisible() && !other->isAncestorOf(atOnce.part)
                    && QRect(other->mapTo(window, QPoint()), other->size()).intersects(area))
                    return false;
            }
        }
        painted.push_back({within.topLeft(), area});
        covered += scaledOut(area, scale);
    }
    // A buffer that missed more than these (one the compositor held a while) is painted
    // by the window.
    if (!(buffer.stale - covered).isEmpty())
        return false;
    buffer.image.setDevicePixelRatio(scale);
    QPainter painter(&buffer.image);
    for (std::size_t i = 0; i < atOnce_.size(); ++i) {
        painter.save();
        painter.translate(painted[i].at);
        const QRect area = painted[i].area.translated(-painted[i].at);
        painter.setClipRect(area);
        atOnce_[i].paint(painter, area);
        painter.restore();
    }
    return true;
}

void WidgetSubsurface::update() {
    if (!subsurface_ || frame_ || !widget() || changed_.isEmpty())
        return;
    if (std::chrono::steady_clock::now() - lastCommit_ >= frameInterval) {
        draw();
        return;
    }
    frame_ = wl_surface_frame(surface_);
    wl_callback_add_listener(frame_, &Callbacks::frameListener, this);
    wl_surface_commit(surface_);
    wl_display_flush(connection_.display());
}

void WidgetSubsurface::draw(bool nextFrame) {
    QWidget* widget = this->widget();
    if (!widget || !subsurface_ || !buffers_)
        return;
    const QSize size = widget->size();
    // Without a viewport the buffer can only be scaled by whole numbers.
    const double scale = viewport_ ? this->scale() : std::ceil(this->scale());
    const QSize pixels(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale)));
    const bool afresh = scale != drawnScale_ || size != drawnSize_;
    const QRegion damage = afresh ? QRegion(0, 0, pixels.width(), pixels.height())
                                  : scaledOut(changed_ & widget->rect(), scale);
    if (damage.isEmpty()) {
        changed_ = repainted_ = QRegion();
        atOnce_.clear();
        return;
    }
    buffers_->changed(damage);
    ShmBufferPool::Buffer* buffer = buffers_->acquire(pixels);
    // The compositor holds every buffer: this is drawn when it lets one go.
    if (!buffer)
        return;
    changed_ = QRegion();

    const bool atOnce = !afresh && paintAtOnce(*buffer, scale);
    if (!atOnce) {
        // Where the buffer is stale, in the widget's coordinates, whole pixels of both.
        const QRegion area = scaledOut(buffer->stale, 1 / scale);
        buffer->image.setDevicePixelRatio(scale);
        QPainter painter(&buffer->image);
        painter.setClipRegion(area);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(area.boundingRect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The area's top-left corner goes to the offset given: in place.
        widget->render(&painter, area.boundingRect().topLeft(), area,
                        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    } // The painter is done with the buffer before the compositor has it.
    repainted_ = QRegion();
    atOnce_.clear();
    buffers_->attach(buffer, surface_);
    if (viewport_)
        wp_viewport_set_destination(viewport_, size.width(), size.height());
    else
        wl_surface_set_buffer_scale(surface_, int(scale));
    for (const QRect& rect : damage)
        wl_surface_damage_buffer(surface_, rect.x(), rect.y(), rect.width(), rect.height());
    if (nextFrame) {
        frame_ = wl_surface_frame(surface_);
        wl_callback_add_listener(frame_, &Callbacks::frameListener, this);
    }
    wl_surface_commit(surface_);
    wl_display_flush(connection_.display());
    lastCommit_ = std::chrono::steady_clock::now();
    drawnScale_ = scale;
    drawnSize_ = size;
    Log::debug([&] {
        return std::string(widget->metaObject()->className()) + " drawn at "
               + std::to_string(scale) + ": damage " + describe(damage) + ", buffers alive "
               + std::to_string(buffers_->alive()) + ", made " + std::to_string(buffers_->made())
               + (atOnce ? ", parts painted alone" : ", window painted");
    });
}
