#pragma once

#include <QApplication>
#include <QLabel>
#include <QWidget>

// The dark rounded face of a heads-up window that floats above everything (the lock card
// and the notices that follow a lock): slightly see-through where a compositor blends
// windows, cut to its rounded shape and opaque where none does.
//
// It bypasses the window manager where there is one to bypass, stays on top, never takes
// focus and never appears in a taskbar.
class DarkPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 20;

    explicit DarkPanel(QSize size);

    // Resizes the panel, and its shape where it is cut to one.
    void setPanelSize(QSize size);

    // What assistive technologies read of the panel, presented as an alert: its name and
    // its description.
    virtual QString spokenName() const { return windowTitle(); }
    virtual QString spokenDescription() const { return {}; }
    // Has screen readers say the panel's name and description now: the panel never takes
    // the focus, so nothing else makes them speak.
    void announce();

    // The colour of the face between the rounded corners.
    QColor face() const;

    // Colours of the dark face, for text of decreasing importance.
    static QColor labelColor();
    static QColor secondaryLabelColor();
    static QColor tertiaryLabelColor();

protected:
    // A centred label of the panel in the system font at `pixelSize`.
    template <typename Label = QLabel>
    Label* addLabel(int pixelSize, QFont::Weight weight, const QColor& color) {
        auto* label = new Label(this);
        QFont font = QApplication::font();
        font.setPixelSize(pixelSize);
        font.setWeight(weight);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
        label->setAlignment(Qt::AlignHCenter);
        return label;
    }

    void paintEvent(QPaintEvent* event) override;

private:
    bool translucent_;
};
