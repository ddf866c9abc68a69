#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QRect>
#include <QWidget>

#include <functional>

class QPainter;

// A widget that knows it changed in a small area only (the countdown's digits, once a
// second) has that area drawn at once, and nothing else. Where the platform draws the
// widget's window itself rather than Qt (into a Wayland subsurface), the event below,
// sent to the window, reaches the drawer's event filter, which draws the area straight
// into what the compositor shows and accepts it; where Qt paints the window, nobody
// accepts it and the widget repaints the area through Qt.
class RepaintAtOnceEvent final : public QEvent {
public:
    // Paints `area`, in the widget's coordinates, whole: what lies behind the widget there
    // (the window's flat face) and then the widget clipped to itself. The area may reach a
    // pixel past the widget, over nothing but that face.
    using Paint = std::function<void(QPainter& painter, const QRect& area)>;

    // `area` in `widget`'s coordinates. With `paint`, a drawer may have the widget paint
    // the area itself rather than paint the window there.
    RepaintAtOnceEvent(QWidget* widget, const QRect& area, Paint paint = {})
        : QEvent(kind()), widget(widget), area(area), paint(std::move(paint)) {
        ignore();
    }

    static Type kind() {
        static const Type registered = Type(registerEventType());
        return registered;
    }

    QWidget* const widget;
    const QRect area;
    const Paint paint;
};

inline void repaintAtOnce(QWidget* widget, const QRect& area,
                          RepaintAtOnceEvent::Paint paint = {}) {
    RepaintAtOnceEvent event(widget, area, std::move(paint));
    QCoreApplication::sendEvent(widget->window(), &event);
    if (!event.isAccepted())
        widget->repaint(area);
}
