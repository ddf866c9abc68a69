#pragma once

#include <QLabel>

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
};
