#include "Appearance.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QWidget>

namespace Appearance {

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
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                   : layout->totalSizeHint().height();
    widget->setFixedSize(width, height);
}

} // namespace Appearance
