#include "Appearance.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QProxyStyle>
#include <QStyleOption>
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

    // Styles made for light palettes draw a check box's frame darker than the window (Fusion)
    // or in the palette's shadow colours (Windows): under a dark palette the box vanishes
    // into the row behind it and leaves a bare check mark. There its frame is drawn in a
    // grey that stands out from the dark rows.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const auto* box = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (element != PE_IndicatorCheckBox || !box || !Appearance::isDark(option->palette)) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        QStyleOptionButton visible(*box);
        const QColor edge(125, 125, 125);
        // Fusion's frame is the window's colour darkened by half.
        visible.palette.setColor(QPalette::Window, edge.lighter(150));
        for (QPalette::ColorRole role : {QPalette::Dark, QPalette::Shadow, QPalette::Light, QPalette::Midlight})
            visible.palette.setColor(role, edge);
        QProxyStyle::drawPrimitive(element, &visible, painter, widget);
    }
};

// Gives a label the secondary text colour of the application's palette, now and after
// every change of that palette (a label's own colour does not follow it by itself).
class SecondaryText : public QObject {
public:
    using QObject::QObject;

    static void apply(QLabel* label) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Appearance::secondary(QApplication::palette(label)));
        label->setPalette(palette);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ApplicationPaletteChange)
            apply(static_cast<QLabel*>(watched));
        return false;
    }
};

// The application's palette as the platform theme made it, before any scheme applied.
const QPalette& platformPalette() {
    static const QPalette palette = QApplication::palette();
    return palette;
}

} // namespace

namespace Appearance {

void installStyle() {
    (void)platformPalette();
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
    SecondaryText::apply(label);
    label->installEventFilter(new SecondaryText(label));
}

bool isDark(const QPalette& palette) {
    return palette.color(QPalette::Active, QPalette::Window).lightness()
           < palette.color(QPalette::Active, QPalette::WindowText).lightness();
}

QPalette darkPalette() {
    const QColor window(46, 46, 46), base(30, 30, 30), button(58, 58, 58), text(238, 238, 238);
    const QColor disabled(127, 127, 127), accent(53, 132, 228);
    QPalette palette(button, window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, QColor(38, 38, 38));
    palette.setColor(QPalette::ToolTipBase, QColor(60, 60, 60));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor(255, 120, 120));
    palette.setColor(QPalette::Light, QColor(80, 80, 80));
    palette.setColor(QPalette::Midlight, QColor(68, 68, 68));
    palette.setColor(QPalette::Mid, QColor(90, 90, 90));
    palette.setColor(QPalette::Dark, QColor(24, 24, 24));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 0));
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(120, 174, 237));
    palette.setColor(QPalette::LinkVisited, QColor(170, 140, 230));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(80, 80, 80));
    return palette;
}

void applyColorScheme(ColorScheme::Preference preference) {
    const QPalette& platform = platformPalette();
    const bool darken = preference == ColorScheme::Preference::dark && !isDark(platform);
    QApplication::setPalette(darken ? darkPalette() : platform);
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
