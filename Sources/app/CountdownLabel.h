#pragma once

#include <QHash>
#include <QLabel>
#include <QStaticText>

#include <optional>
#include <vector>

// A label that gives every digit the same width, so that a text which changes every
// second ("Unlocks by itself in 1:11", then "1:10") does not shift sideways with fonts
// whose digits differ in width. Text between the digits keeps the font's own spacing.
// The text is drawn centred, in the label's font and WindowText colour.
class CountdownLabel : public QLabel {
    Q_OBJECT

public:
    explicit CountdownLabel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // As QLabel's. When only digits change, as from one second to the next, only their
    // cells are repainted, at once; any other change repaints the line.
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A piece of text laid out once: the countdown repaints every second with the same
    // few pieces (the words, each digit, the colon).
    struct Piece {
        QStaticText text;
        double advance = 0;
    };
    const Piece& piece(const QString& text);
    // The area of the digits that differ between what was painted last and `text`;
    // nothing when anything else differs.
    std::optional<QRect> changedDigits(const QString& text) const;

    QHash<QString, Piece> pieces_;
    // The widest digit, for the font the pieces were laid out in; 0 until then.
    double cell_ = 0;
    // The text of the last paint, and where each of its characters was drawn from: for a
    // digit the left of its cell, for another character the left of its run.
    QString painted_;
    std::vector<double> lefts_;
};
