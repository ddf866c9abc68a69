#include "CountdownLabel.h"

#include <QEvent>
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

// Calls `run(text, cell)` for each run of digits (one at a time, `cell` wide) and of
// other characters (`cell` 0), left to right.
template <typename Run>
void forEachRun(const QString& text, double cell, Run run) {
    qsizetype start = 0;
    while (start < text.size()) {
        if (text.at(start).isDigit()) {
            run(text.mid(start, 1), cell);
            ++start;
            continue;
        }
        qsizetype end = start;
        while (end < text.size() && !text.at(end).isDigit())
            ++end;
        run(text.mid(start, end - start), 0.0);
        start = end;
    }
}

} // namespace

CountdownLabel::CountdownLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

QSize CountdownLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    double width = 0;
    forEachRun(text(), digitCell(metrics), [&](const QString& part, double cell) {
        width += cell > 0 ? cell : metrics.horizontalAdvance(part);
    });
    const QMargins margins = contentsMargins();
    return QSize(int(std::ceil(width)) + margins.left() + margins.right(),
                 int(std::ceil(metrics.height())) + margins.top() + margins.bottom());
}

void CountdownLabel::setText(const QString& text) {
    if (text == this->text())
        return;
    const std::optional<QRect> digits = changedDigits(text);
    if (!digits || !isVisible() || !updatesEnabled()) {
        QLabel::setText(text);
        return;
    }
    // QLabel would repaint all of itself. Painted now rather than at the next turn of the
    // event loop: nothing else is waiting to be painted with it, once a second.
    setAttribute(Qt::WA_UpdatesDisabled);
    QLabel::setText(text);
    setAttribute(Qt::WA_UpdatesDisabled, false);
    repaint(*digits);
}

std::optional<QRect> CountdownLabel::changedDigits(const QString& text) const {
    // Every digit has the same cell, so one digit in place of another moves nothing else.
    if (painted_ != this->text() || text.size() != painted_.size() || cell_ == 0)
        return std::nullopt;
    QRectF changed;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == painted_.at(i))
            continue;
        if (!text.at(i).isDigit() || !painted_.at(i).isDigit())
            return std::nullopt;
        changed |= QRectF(lefts_[size_t(i)], 0, cell_, height());
    }
    // A glyph's ink may reach a little past its cell.
    constexpr int overhang = 2;
    return changed.toAlignedRect().adjusted(-overhang, 0, overhang, 0);
}

void CountdownLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(font());
    if (cell_ == 0)
        cell_ = digitCell(metrics);
    const QRectF area = contentsRect();
    double width = 0;
    forEachRun(text(), cell_, [&](const QString& part, double cell) {
        width += cell > 0 ? cell : piece(part).advance;
    });
    const QPointF origin(area.left() + (area.width() - width) / 2,
                         area.top() + (area.height() - metrics.height()) / 2);
    double x = 0;
    painted_ = text();
    lefts_.clear();
    forEachRun(painted_, cell_, [&](const QString& part, double cell) {
        const Piece& drawn = piece(part);
        lefts_.insert(lefts_.end(), size_t(part.size()), origin.x() + x);
        // A digit sits in the middle of its cell.
        const double inset = cell > 0 ? (cell - drawn.advance) / 2 : 0;
        painter.drawStaticText(origin + QPointF(x + inset, 0), drawn.text);
        x += cell > 0 ? cell : drawn.advance;
    });
}

const CountdownLabel::Piece& CountdownLabel::piece(const QString& text) {
    auto found = pieces_.constFind(text);
    if (found != pieces_.constEnd())
        return *found;
    // Only a few pieces ever come: the words of a text that changes, the digits.
    if (pieces_.size() > 64)
        pieces_.clear();
    Piece made;
    made.text = QStaticText(text);
    made.text.setTextFormat(Qt::PlainText);
    made.text.prepare(QTransform(), font());
    made.advance = QFontMetricsF(font()).horizontalAdvance(text);
    return *pieces_.insert(text, made);
}

void CountdownLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        pieces_.clear();
        cell_ = 0;
        painted_.clear();
    }
    QLabel::changeEvent(event);
}
