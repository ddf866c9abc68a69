#pragma once

#include <QColor>
#include <QHash>
#include <QLabel>
#include <QStaticText>

#include <optional>
#include <vector>

// A label that gives every digit the same width, so that a text which changes every
// second ("Unlocks by itself in 1:11", then "1:10"), or with every key ("12 key presses
// caught"), does not shift sideways with fonts whose digits differ in width. Text between
// the digits keeps the font's own spacing. The text is drawn centred, in the label's font
// and WindowText colour.
class CountdownLabel : public QLabel {
    Q_OBJECT

public:
    explicit CountdownLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // As QLabel's. When only digits change, as from one second to the next, only their
    // cells are repainted, at once (see RepaintAtOnce.h); any other change repaints the
    // line.
    void setText(const QString& text);
    // The flat colour the label is drawn over, where its window has one there: its digits'
    // cells can then be painted without the window.
    void setBackdrop(const QColor& backdrop) { backdrop_ = backdrop; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A piece of text shaped once: the countdown repaints every second with the same few
    // pieces (the words, each digit, the colon).
    struct Piece {
        QStaticText text;
        double advance = 0;
    };
    // A run of the text where it is drawn: one digit in its cell, or the characters
    // between digits.
    struct Run {
        qsizetype start = 0;
        bool digit = false;
        double left = 0;
        double width = 0;
        // Where the piece is drawn: a digit sits in the middle of its cell.
        QPointF at;
        QStaticText text;
    };

    const Piece& piece(const QString& text);
    // Draws the runs that reach into `area`.
    void paintRuns(QPainter& painter, const QRect& area);
    void layOut();
    bool laidOut() const { return laidOut_ == text() && laidOutIn_ == contentsRect(); }
    // Puts the digits of `text` in place of those laid out, when nothing else differs;
    // the area that changed, or nothing.
    std::optional<QRect> replaceDigits(const QString& text);

    QHash<QString, Piece> pieces_;
    // The widest digit, for the font the pieces were shaped in; 0 until then.
    double cell_ = 0;
    // The runs of `laidOut_`, centred in `laidOutIn_`.
    std::vector<Run> runs_;
    QString laidOut_;
    QRect laidOutIn_;
    QColor backdrop_;
};
