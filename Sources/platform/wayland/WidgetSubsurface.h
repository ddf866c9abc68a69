#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class WaylandConnection;
struct wl_subsurface;
struct wl_surface;
struct wp_fractional_scale_v1;
struct wp_viewport;

// A widget drawn into a subsurface of one of our surfaces instead of showing as a window
// of its own: Qt lays it out and keeps it up to date, and whenever Qt would repaint it,
// it is drawn here again. The surface is made when first placed and kept until this goes;
// the subsurface, which ties it to a parent, comes and goes with place() and detach().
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

    // Draws `widget` from now on, never shown on screen by Qt; null: none.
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

    bool eventFilter(QObject* watched, QEvent* event) override;
    void scheduleRender();
    void render();
    double scale() const { return preferredScale_ > 0 ? preferredScale_ : outputScale_; }

    const WaylandConnection& connection_;
    QPointer<QWidget> widget_;
    wl_surface* surface_ = nullptr;
    wl_subsurface* subsurface_ = nullptr;
    wl_surface* parent_ = nullptr;
    wp_viewport* viewport_ = nullptr;
    wp_fractional_scale_v1* fractional_ = nullptr;
    int outputScale_ = 1;
    // The compositor's preferred scale for the surface, where it tells one; 0 until then.
    double preferredScale_ = 0;
    bool renderPending_ = false;
};
