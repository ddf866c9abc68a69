#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>

// The card's own button: a rounded shape that can show a press-and-hold fill. It keeps no
// timer and knows nothing of holding; its owner sets `progress`, and it runs `onClick` on
// an ordinary click that ends inside it or on an accessibility press.
class HoldButton : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 32;
    static constexpr int minimumWidth = 110;
    static constexpr int titlePadding = 36;
    static constexpr double cornerRadius = 8;

    explicit HoldButton(const QString& title, QWidget* parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString& title);
    // Values above 1 draw as 1; 0 or less draws no fill.
    double progress() const { return progress_; }
    void setProgress(double progress);
    // Prominent: the accent colour; otherwise a faint white.
    bool isProminent() const { return prominent_; }
    void setProminent(bool prominent);
    bool isPressed() const { return pressed_; }

    std::function<void()> onClick;

    // What an assistive technology's press does: runs onClick, leaves `pressed` alone.
    bool accessibilityPerformPress();

    // The larger of minimumWidth and the rounded-up title width plus titlePadding, by height.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // 13 px semibold system font, shared by every button.
    static const QFont& titleFont();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setPressed(bool pressed);

    QString title_;
    double progress_ = 0;
    bool prominent_ = true;
    bool pressed_ = false;
};
