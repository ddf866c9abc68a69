#include "AccessibleWindows.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

QAccessibleInterface* windowFor(const QString& className, QObject* object) {
    // Only a plain widget: every other kind brings its own role (dialogs, the lock card's
    // alert); asked by class from the most derived up, a subclass is found before this.
    if (className != QLatin1String("QWidget") || object == nullptr || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (!widget->isWindow() || (widget->windowFlags() & Qt::Popup) == Qt::Popup)
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

namespace AccessibleWindows {

void install() {
    static const bool installed = [] {
        QAccessible::installFactory(windowFor);
        return true;
    }();
    (void)installed;
}

} // namespace AccessibleWindows
