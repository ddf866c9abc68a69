#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class WaylandConnection;
struct wl_subsurface;
struct wl_surface;

// A widget drawn into a subsurface of one of our surfaces instead of showing as a window
// of its own: Qt lays it out and keeps it up to date, and whenever Qt would repaint it,
// it is drawn here again. The surface is made when first placed and kept until this goes;
// the subsurface, which ties it to a parent, comes and goes with place() and detach().
class WidgetSubsurface final : public QObject {
public:
    // Draws on `connection`, which outlives this.
    explicit WidgetSubsurface(const WaylandConnection& connection);
    ~WidgetSubsurface() override;

    // Draws `widget` from now on, never shown on screen by Qt; null: none.
    void setWidget(QWidget* widget);
    // Puts the drawing on `parent` with its top-left corner at `at`, in the parent's
    // coordinates, and draws it.
    void place(wl_surface* parent, QPoint at);
    // Takes the drawing off its parent.
    void detach();
    // Puts the drawing right above its parent again, and draws it.
    void raise();

    // What the pointer enters over the drawing; null before the first place().
    wl_surface* surface() const { return surface_; }

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void scheduleRender();
    void render();

    const WaylandConnection& connection_;
    QPointer<QWidget> widget_;
    wl_surface* surface_ = nullptr;
    wl_subsurface* subsurface_ = nullptr;
    wl_surface* parent_ = nullptr;
    bool renderPending_ = false;
};
