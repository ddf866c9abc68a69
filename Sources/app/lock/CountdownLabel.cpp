#include "CountdownLabel.h"

#include "RepaintAtOnce.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A glyph's ink may reach a little past its run.
constexpr int overhang = 2;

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
    const std::optional<QRect> digits =
        isVisible() && updatesEnabled() ? replaceDigits(text) : std::nullopt;
    if (!digits) {
        QLabel::setText(text);
        return;
    }
    // QLabel would repaint all of itself. Painted now rather than at the next turn of the
    // event loop: nothing else is waiting to be painted with it, once a second.
    setAttribute(Qt::WA_UpdatesDisabled);
    QLabel::setText(text);
    setAttribute(Qt::WA_UpdatesDisabled, false);
    // Over a flat backdrop the cells can be painted without the window around them.
    RepaintAtOnceEvent::Paint alone;
    if (backdrop_.isValid()) {
        alone = [this](QPainter& painter, const QRect& area) {
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(area, backdrop_);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.setClipRect(rect(), Qt::IntersectClip);
            paintRuns(painter, area);
        };
    }
    repaintAtOnce(this, *digits, std::move(alone));
}

std::optional<QRect> CountdownLabel::replaceDigits(const QString& text) {
    // Every digit has the same cell, so one digit in place of another moves nothing else.
    if (!laidOut() || text.size() != laidOut_.size())
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != laidOut_.at(i) && !(text.at(i).isDigit() && laidOut_.at(i).isDigit()))
            return std::nullopt;
    }
    QRectF changed;
    for (Run& run : runs_) {
        if (!run.digit || text.at(run.start) == laidOut_.at(run.start))
            continue;
        const Piece& digit = piece(text.mid(run.start, 1));
        run.text = digit.text;
        run.at.setX(run.left + (cell_ - digit.advance) / 2);
        changed |= QRectF(run.left, 0, run.width, height());
    }
    laidOut_ = text;
    return changed.toAlignedRect().adjusted(-overhang, 0, overhang, 0);
}

void CountdownLabel::layOut() {
    const QFontMetricsF metrics(font());
    if (cell_ == 0)
        cell_ = digitCell(metrics);
    laidOut_ = text();
    laidOutIn_ = contentsRect();
    runs_.clear();
    qsizetype start = 0;
    double x = 0;
    forEachRun(laidOut_, cell_, [&](const QString& part, double cell) {
        const Piece& drawn = piece(part);
        Run run;
        run.start = start;
        run.digit = cell > 0;
        run.left = x;
        run.width = run.digit ? cell : drawn.advance;
        run.at = QPointF(x + (run.digit ? (cell - drawn.advance) / 2 : 0), 0);
        run.text = drawn.text;
        runs_.push_back(run);
        start += part.size();
        x += run.width;
    });
    const QPointF origin(laidOutIn_.left() + (laidOutIn_.width() - x) / 2,
                         laidOutIn_.top() + (laidOutIn_.height() - metrics.height()) / 2);
    for (Run& run : runs_) {
        run.left += origin.x();
        run.at += origin;
    }
}

void CountdownLabel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    paintRuns(painter, event->rect());
}

void CountdownLabel::paintRuns(QPainter& painter, const QRect& area) {
    if (!laidOut())
        layOut();
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect dirty = area.adjusted(-overhang, 0, overhang, 0);
    for (const Run& run : runs_) {
        if (run.left < dirty.right() + 1 && run.left + run.width > dirty.left())
            painter.drawStaticText(run.at, run.text);
    }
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
        laidOut_.clear();
    }
    QLabel::changeEvent(event);
}
