#include "SettingsControls.h"

#include "Appearance.h"
#include "Symbols.h"

#include <QApplication>
#include <QBitmap>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

void InfoPopoverState::setShown(bool shown) {
    if (shown == shown_)
        return;
    shown_ = shown;
    emit shownChanged(shown_);
}

InfoPopover::InfoPopover(const QString& info, const std::optional<SettingLink>& link,
                         QWidget* anchor)
    : QWidget(anchor, Qt::Popup | Qt::FramelessWindowHint), anchor_(anchor),
      info_(new QLabel(info, this)) {
    setBackgroundRole(QPalette::Base);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset + arrowHeight, inset, inset);
    column->setSpacing(spacing);

    info_->setTextFormat(Qt::PlainText);
    info_->setWordWrap(true);
    // The explanation takes the focus as the bubble opens, so a screen reader reads it;
    // Tab goes on to the link.
    setAccessibleName(info);
    info_->setFocusPolicy(Qt::StrongFocus);
    info_->setFont(Appearance::font(12));
    info_->setFixedWidth(contentWidth);
    column->addWidget(info_);

    if (link) {
        link_ = new QLabel(this);
        link_->setTextFormat(Qt::RichText);
        link_->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                           .arg(link->url.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                link->title.toHtmlEscaped()));
        link_->setFont(Appearance::font(12));
        link_->setFixedWidth(contentWidth);
        link_->setWordWrap(true);
        // Opens with the desktop's default handler, as any link does.
        link_->setOpenExternalLinks(true);
        link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        column->addWidget(link_);
    }
    Appearance::fitToContent(this, contentWidth + 2 * inset);
}

QRect InfoPopover::contentRect() const {
    return rect().adjusted(inset, inset + arrowHeight, -inset, -inset);
}

void InfoPopover::popUp() {
    if (anchor_ == nullptr)
        return;
    const QPoint tip = anchor_->mapToGlobal(QPoint(anchor_->width() / 2, anchor_->height()));
    QPoint topLeft(tip.x() - width() / 2, tip.y());
    // Kept on the anchor's screen; the arrow still points at the anchor.
    if (const QScreen* screen = anchor_->screen()) {
        const QRect area = screen->availableGeometry();
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
    }
    arrowX_ = std::clamp(tip.x() - topLeft.x(), arrowHeight + 8, width() - arrowHeight - 8);
    move(topLeft);
    updateShape();
    show();
    info_->setFocus(Qt::PopupFocusReason);
    update();
}

QPainterPath InfoPopover::outline() const {
    // Lines run through pixel centres, so the 1-pixel border is crisp and the arrow is
    // symmetric about the pixel column of its tip.
    const QRectF body = QRectF(rect()).adjusted(0.5, arrowHeight + 0.5, -0.5, -0.5);
    const qreal tipX = arrowX_ + 0.5;
    QPainterPath path;
    path.addRoundedRect(body, 8, 8);
    QPainterPath arrow;
    arrow.moveTo(tipX - arrowHeight - 1, arrowHeight + 1.5);
    arrow.lineTo(tipX, 0.5);
    arrow.lineTo(tipX + arrowHeight + 1, arrowHeight + 1.5);
    arrow.closeSubpath();
    return path.united(arrow);
}

QColor InfoPopover::borderColor() const { return palette().color(QPalette::Mid); }

void InfoPopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(borderColor(), 1));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawPath(outline());
}

void InfoPopover::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateShape();
}

void InfoPopover::updateShape() {
    // The window's shape takes in the whole border, both edges of the arrow included:
    // shaped by the outline alone, it would cut away the outer half of every slanted
    // line.
    QBitmap shape(size());
    shape.fill(Qt::color0);
    QPainter painter(&shape);
    painter.setPen(QPen(Qt::color1, 2));
    painter.setBrush(Qt::color1);
    painter.drawPath(outline());
    painter.end();
    setMask(shape);
}

void InfoPopover::mousePressEvent(QMouseEvent* event) {
    // A press on the button that opened the popover only closes it: were the press
    // passed on, the button would open it again at once.
    const bool onAnchor =
        anchor_ != nullptr
        && QRect(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size())
               .contains(event->globalPosition().toPoint());
    setAttribute(Qt::WA_NoMouseReplay, onAnchor);
    // X11 swallows the press that closes a popup. A press on another info button still
    // opens that button's bubble, so moving from one explanation to the next takes one
    // click.
    QPointer<InfoButton> other = qobject_cast<InfoButton*>(
        onAnchor ? nullptr : QApplication::widgetAt(event->globalPosition().toPoint()));
    QWidget::mousePressEvent(event);
    if (other != nullptr && other != anchor_ && !isVisible()) {
        QTimer::singleShot(0, other, [other] {
            if (other != nullptr && !other->state().shown())
                other->click();
        });
    }
}

void InfoPopover::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit closed();
}

InfoButton::InfoButton(const QString& info, const std::optional<SettingLink>& link,
                       QWidget* parent)
    : QToolButton(parent), info_(info), link_(link) {
    setToolTip(info_);
    setAccessibleName(accessibleText());
    setAccessibleDescription(info_);
    // Reached with Tab like every other control, so the explanation opens from the keyboard.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
    setIconSize(QSize(15, 15));
    // The button is its symbol and no larger, so the popover's arrow meets the symbol.
    setFixedSize(iconSize());
    setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0px; }"));
    updateIcon();
    connect(this, &QToolButton::clicked, this, [this] { state_.setShown(!state_.shown()); });
    connect(&state_, &InfoPopoverState::shownChanged, this, &InfoButton::follow);
}

QString InfoButton::accessibleText() {
    return tr("More about this setting");
}

void InfoButton::follow(bool shown) {
    if (!shown) {
        if (popover_ != nullptr)
            popover_->hide();
        return;
    }
    if (popover_ == nullptr) {
        popover_ = new InfoPopover(info_, link_, this);
        // However it closes (a click outside, Escape, the button), the state follows.
        connect(popover_, &InfoPopover::closed, this, [this] { state_.setShown(false); });
    }
    popover_->popUp();
}

void InfoButton::updateIcon() {
    QIcon icon;
    const QColor color = Appearance::secondary(palette());
    const qreal ratio = devicePixelRatioF();
    icon.addPixmap(Symbols::pixmap(QStringLiteral("info.circle"), iconSize().width(), color, ratio));
    setIcon(icon);
}

void InfoButton::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ScreenChangeInternal)
        updateIcon();
}

SettingLabel::SettingLabel(const QString& title, const std::optional<QString>& info,
                           const std::optional<SettingLink>& link, QWidget* parent)
    : QWidget(parent), title_(new QLabel(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    // Shown as given, never read as markup.
    title_->setTextFormat(Qt::PlainText);
    title_->setText(title);
    row->addWidget(title_, 0, Qt::AlignVCenter);
    if (info) {
        info_ = new InfoButton(*info, link, this);
        row->addWidget(info_, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
}
