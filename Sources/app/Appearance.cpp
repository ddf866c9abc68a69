#include "Appearance.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QProxyStyle>
#include <QWidget>

#include <algorithm>

namespace {

// The desktop's style, with push buttons sized like the system's own: every window's
// buttons (settings, welcome, alerts, the updater's boxes) follow from this one rule.
class RoomyButtonStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        if (type == CT_PushButton) {
            size.setWidth(std::max(size.width(), contents.width() + 2 * Appearance::buttonPadding));
            size.setHeight(std::max(size.height(), Appearance::buttonHeight));
        }
        return size;
    }
};

} // namespace

namespace Appearance {

void installStyle() {
    if (dynamic_cast<RoomyButtonStyle*>(QApplication::style()) == nullptr)
        QApplication::setStyle(new RoomyButtonStyle);
}

QColor systemGreen() { return QColor(52, 199, 89); }
QColor systemOrange() { return QColor(255, 149, 0); }

QColor accent(const QPalette& palette) { return palette.color(QPalette::Active, QPalette::Highlight); }

QColor secondary(const QPalette& palette) {
    QColor color = palette.color(QPalette::Active, QPalette::WindowText);
    color.setAlphaF(0.6f);
    return color;
}

QFont font(int pixelSize, QFont::Weight weight) {
    QFont result = QApplication::font();
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    return result;
}

void makeSecondary(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondary(palette));
    label->setPalette(palette);
}

void fitToContent(QWidget* widget, int width) {
    QLayout* layout = widget->layout();
    if (layout == nullptr) {
        widget->setFixedWidth(width);
        return;
    }
    // Nested containers keep their measured heights until their own (posted) layout
    // requests run; measure afresh now, so the size is right before anything is drawn.
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (child->layout() != nullptr) {
            child->layout()->invalidate();
            child->updateGeometry();
        }
    }
    layout->invalidate();
    width = std::max(width, layout->totalMinimumSize().width());
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                   : layout->totalSizeHint().height();
    widget->setFixedSize(width, height);
}

} // namespace Appearance
