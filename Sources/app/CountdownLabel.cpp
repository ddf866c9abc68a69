#include "CountdownLabel.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The widest digit of the font: the width of every digit's cell.
double digitCell(const QFontMetricsF& metrics) {
    double widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
    return widest;
}

// Calls `run(text, x, cell)` for each run of digits (one at a time, `cell` wide) and of
// other characters (`cell` 0), left to right from x = 0; answers the whole width.
template <typename Run>
double forEachRun(const QString& text, const QFontMetricsF& metrics, double cell, Run run) {
    double x = 0;
    qsizetype start = 0;
    while (start < text.size()) {
        if (text.at(start).isDigit()) {
            run(text.mid(start, 1), x, cell);
            x += cell;
            ++start;
            continue;
        }
        qsizetype end = start;
        while (end < text.size() && !text.at(end).isDigit())
            ++end;
        const QString part = text.mid(start, end - start);
        run(part, x, 0.0);
        x += metrics.horizontalAdvance(part);
        start = end;
    }
    return x;
}

} // namespace

CountdownLabel::CountdownLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

QSize CountdownLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    const double width =
        forEachRun(text(), metrics, digitCell(metrics), [](const QString&, double, double) {});
    const QMargins margins = contentsMargins();
    return QSize(int(std::ceil(width)) + margins.left() + margins.right(),
                 int(std::ceil(metrics.height())) + margins.top() + margins.bottom());
}

void CountdownLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(font());
    const QRectF area = contentsRect();
    const double cell = digitCell(metrics);
    const double width = forEachRun(text(), metrics, cell, [](const QString&, double, double) {});
    const QPointF origin(area.left() + (area.width() - width) / 2,
                         area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent());
    forEachRun(text(), metrics, cell, [&](const QString& part, double x, double cell) {
        // A digit sits in the middle of its cell.
        const double inset = cell > 0 ? (cell - metrics.horizontalAdvance(part)) / 2 : 0;
        painter.drawText(origin + QPointF(x + inset, 0), part);
    });
}
