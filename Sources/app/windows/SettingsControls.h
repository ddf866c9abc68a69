#pragma once

#include <QLabel>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QString>
#include <QToolButton>
#include <QUrl>
#include <QWidget>

#include <optional>

// A link shown in an info popover under the explanation.
struct SettingLink {
    QString title;
    QUrl url;
};

// Whether one info button's popover is open. `shownChanged` follows the write.
class InfoPopoverState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

public:
    using QObject::QObject;

    bool shown() const { return shown_; }
    void setShown(bool shown);

signals:
    void shownChanged(bool shown);

private:
    bool shown_ = false;
};

// The bubble an info button opens below itself: the explanation in a 260-wide column,
// wrapping onto as many lines as it needs, and the optional link, 14 in from every edge.
// A click outside or Escape closes it.
class InfoPopover : public QWidget {
    Q_OBJECT

public:
    static constexpr int contentWidth = 260;
    static constexpr int inset = 14;
    static constexpr int spacing = 8;
    static constexpr int arrowHeight = 8;

    InfoPopover(const QString& info, const std::optional<SettingLink>& link, QWidget* anchor);

    // Opens below the anchor, with the arrow on the middle of its bottom edge.
    void popUp();

    QLabel* infoLabel() const { return info_; }
    QLabel* linkLabel() const { return link_; } // null without a link
    // The pixel the arrow's tip is drawn in, in global coordinates.
    QPoint arrowTip() const { return mapToGlobal(QPoint(arrowX_, 0)); }
    // The column that holds the texts, inside the inset.
    QRect contentRect() const;
    // Drawn around the bubble and along both edges of its arrow.
    QColor borderColor() const;

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPainterPath outline() const;
    void updateShape();

    QPointer<QWidget> anchor_;
    QLabel* info_;
    QLabel* link_ = nullptr;
    int arrowX_ = 0;
};

// The small circled-i button after a setting's title. Its tooltip and its accessible
// description are the explanation; pressing it (a click, or Space once tabbed to) opens
// the explanation in a popover, pressing it again or Escape closes it.
class InfoButton : public QToolButton {
    Q_OBJECT

public:
    // Its accessible name; its accessible description is the explanation, which tells
    // the setting's buttons apart.
    static QString accessibleText();

    InfoButton(const QString& info, const std::optional<SettingLink>& link,
               QWidget* parent = nullptr);

    InfoPopoverState& state() { return state_; }
    // Built the first time it opens, then kept.
    InfoPopover* popover() const { return popover_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateIcon();
    void follow(bool shown);

    QString info_;
    std::optional<SettingLink> link_;
    InfoPopoverState state_;
    InfoPopover* popover_ = nullptr;
};

// A setting's title, followed by an info button when the setting has an explanation.
class SettingLabel : public QWidget {
    Q_OBJECT

public:
    explicit SettingLabel(const QString& title, const std::optional<QString>& info = std::nullopt,
                          const std::optional<SettingLink>& link = std::nullopt,
                          QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    InfoButton* infoButton() const { return info_; } // null without an explanation

private:
    QLabel* title_;
    InfoButton* info_ = nullptr;
};
