#pragma once

#include "RepaintAtOnce.h"
#include "ShmBufferPool.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <chrono>
#include <optional>
#include <vector>

class QGraphicsScene;
class WaylandConnection;
struct wl_callback;
struct wl_subsurface;
struct wl_surface;
struct wp_fractional_scale_v1;
struct wp_viewport;

// A widget drawn into a subsurface of one of our surfaces instead of showing as a window
// of its own: Qt lays it out and says what needs painting, and that is painted here, once,
// straight into the buffer the subsurface shows next. The widget must have no parent. The
// surface is made when first placed and kept until this goes; the subsurface, which ties
// it to a parent, comes and goes with place() and detach().
//
// A change is drawn at once when the last drawing is more than a frame old; changes that
// follow closer than that (keys typed fast, a button's progress) are drawn together when
// the compositor asks for the next frame. Only what changed is drawn, into buffers reused
// as the compositor lets go of them, and only it is committed as damaged. Where only
// widgets that paint themselves at once changed (a countdown's digits), they paint
// straight into the buffer, without the window around them.
//
// It is drawn at the scale of the output it is on, as sharp as the output's pixels: the
// compositor's own preferred scale where it tells one (fractional scales included), the
// output's whole-number scale otherwise. Its size on the parent is the widget's, in the
// parent's coordinates.
class WidgetSubsurface final : public QObject {
public:
    // Draws on `connection`, which outlives this.
    explicit WidgetSubsurface(const WaylandConnection& connection);
    ~WidgetSubsurface() override;

    // Draws `widget` from now on, never shown on screen by Qt; null: none. A widget drawn
    // before is hidden. Shown or hidden, moved or resized, it is drawn as it is.
    void setWidget(QWidget* widget);
    // Puts the drawing on `parent` with its top-left corner at `at`, in the parent's
    // coordinates, and draws it at `scale` unless the compositor says better.
    void place(wl_surface* parent, QPoint at, int scale = 1);
    // Takes the drawing off its parent.
    void detach();
    // Puts the drawing right above its parent again, and draws it.
    void raise();

    // What the pointer enters over the drawing; null before the first place().
    wl_surface* surface() const { return surface_; }

private:
    struct Callbacks;
    class PaintedAreas;

    // A part of the widget that asks to be drawn at once (see RepaintAtOnce.h) is drawn
    // without the round through the scene.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The widget needs painting again in `region`, in its own coordinates.
    void changed(const QRegion& region);
    // Has the widgets that changed paint themselves into `buffer`, when they are all that
    // changed and all the buffer lacks; false, with nothing painted, otherwise.
    bool paintAtOnce(ShmBufferPool::Buffer& buffer, double scale);
    // Draws what changed now, or asks for a frame to draw it in.
    void update();
    // Draws what changed into a free buffer and commits it; with `nextFrame`, asks to hear
    // of the frame after.
    void draw(bool nextFrame = false);
    void dropFrame();
    // What is drawn; null when none is, or it went.
    QWidget* widget() const;
    double scale() const { return preferredScale_ > 0 ? preferredScale_ : outputScale_; }

    const WaylandConnection& connection_;
    // Where Qt says what changed; no view shows it.
    QGraphicsScene* scene_;
    // Holds the widget in the scene (forgetting it when it goes), and says what to draw
    // again; owned by the scene.
    PaintedAreas* proxy_ = nullptr;
    wl_surface* surface_ = nullptr;
    wl_subsurface* subsurface_ = nullptr;
    wl_surface* parent_ = nullptr;
    wp_viewport* viewport_ = nullptr;
    wp_fractional_scale_v1* fractional_ = nullptr;
    std::optional<ShmBufferPool> buffers_;
    int outputScale_ = 1;
    // The compositor's preferred scale for the surface, where it tells one; 0 until then.
    double preferredScale_ = 0;
    // What the buffers were last drawn at: another scale or size draws everything.
    double drawnScale_ = 0;
    QSize drawnSize_;
    // What changed since the last commit, in the widget's coordinates: all of it; what of
    // it Qt repainted; and the parts that can paint themselves (see RepaintAtOnce.h).
    QRegion changed_;
    QRegion repainted_;
    struct AtOnce {
        QPointer<QWidget> part;
        QRect area;
        RepaintAtOnceEvent::Paint paint;
    };
    std::vector<AtOnce> atOnce_;
    // Asked for with a commit, until the compositor says it is time for the next frame.
    wl_callback* frame_ = nullptr;
    std::chrono::steady_clock::time_point lastCommit_;
};
