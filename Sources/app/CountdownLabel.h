#pragma once

#include <QHash>
#include <QLabel>
#include <QStaticText>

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

    QHash<QString, Piece> pieces_;
    // The widest digit, for the font the pieces were laid out in; 0 until then.
    double cell_ = 0;
};
