#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QRect>
#include <QWidget>

// A widget that knows it changed in a small area only (the countdown's digits, once a
// second) has that area drawn at once, and nothing else. Where the platform draws the
// widget's window itself rather than Qt (into a Wayland subsurface), the event below,
// sent to the window, reaches the drawer's event filter, which draws the area straight
// into what the compositor shows and accepts it; where Qt paints the window, nobody
// accepts it and the widget repaints the area through Qt.
class RepaintAtOnceEvent final : public QEvent {
public:
    // `area` in `widget`'s coordinates.
    RepaintAtOnceEvent(QWidget* widget, const QRect& area) : QEvent(kind()), widget(widget), area(area) {
        ignore();
    }

    static Type kind() {
        static const Type registered = Type(registerEventType());
        return registered;
    }

    QWidget* const widget;
    const QRect area;
};

inline void repaintAtOnce(QWidget* widget, const QRect& area) {
    RepaintAtOnceEvent event(widget, area);
    QCoreApplication::sendEvent(widget->window(), &event);
    if (!event.isAccepted())
        widget->repaint(area);
}
