#include "AlertBox.h"

#include <QAbstractButton>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

namespace {

const QString messageLabel = QStringLiteral("qt_msgbox_label");
const QString informativeLabel = QStringLiteral("qt_msgbox_informativelabel");

} // namespace

AlertBox::AlertBox(QWidget* parent) : QMessageBox(parent) {}

void AlertBox::setMessage(const QString& message, const QString& informative, int textWidth) {
    setText(message);
    setInformativeText(informative);
    setTextFormat(Qt::PlainText);
    for (QLabel* label : findChildren<QLabel*>()) {
        const bool headline = label->objectName() == messageLabel;
        if (!headline && label->objectName() != informativeLabel)
            continue;  // the icon
        label->setTextFormat(Qt::PlainText);
        if (headline) {
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
        }
        // The box is otherwise only as wide as the message, and the informative text
        // wraps after a few words. The message box sizes the headline to this minimum and
        // never wraps it within: it is as wide as its line.
        const QFontMetrics metrics = label->fontMetrics();
        const int atLeast = metrics.averageCharWidth() * textWidth;
        label->setMinimumWidth(headline ? std::max(atLeast, metrics.horizontalAdvance(message) + 1)
                                        : atLeast);
    }
}

void AlertBox::setAccessoryView(QWidget* view) {
    if (accessory_ != nullptr && accessory_ != view)
        delete accessory_;
    accessory_ = view;
    if (view != nullptr)
        view->setParent(this);
}

void AlertBox::placeAccessory() {
    // The message box lays out only its own parts, and builds that layout afresh whenever
    // its icon or texts change; so the accessory goes in just before the box is sized.
    auto* grid = qobject_cast<QGridLayout*>(layout());
    auto* buttonRow = findChild<QDialogButtonBox*>();
    auto* message = findChild<QLabel*>(messageLabel);
    if (accessory_ == nullptr || grid == nullptr || buttonRow == nullptr || message == nullptr
        || grid->indexOf(accessory_) >= 0)
        return;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(message), &row, &column, &rowSpan, &columnSpan);
    const int textColumn = column;
    grid->getItemPosition(grid->indexOf(buttonRow), &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(buttonRow);
    grid->addWidget(accessory_, row, textColumn);
    grid->addWidget(buttonRow, row + 1, column, rowSpan, columnSpan);
    accessory_->show();
}

void AlertBox::placeOnScreen() {
    QWidget* over = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    const QScreen* screen = nullptr;
    QRect target;
    if (over != nullptr && over->isVisible()) {
        screen = over->screen();
        target = over->frameGeometry();
    } else {
        screen = QGuiApplication::screenAt(QCursor::pos());
        if (screen == nullptr)
            screen = QGuiApplication::primaryScreen();
        if (screen != nullptr)
            target = screen->availableGeometry();
    }
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame(QPoint(), size());
    frame.moveCenter(target.center());
    frame.moveLeft(std::clamp(frame.left(), area.left(),
                              std::max(area.left(), area.right() + 1 - frame.width())));
    frame.moveTop(std::clamp(frame.top(), area.top(),
                             std::max(area.top(), area.bottom() + 1 - frame.height())));
    move(frame.topLeft());
}

void AlertBox::showEvent(QShowEvent* event) {
    // Some styles give the standard buttons stock icons and the others none; words alone
    // keep the row even.
    for (QAbstractButton* button : buttons())
        button->setIcon(QIcon());
    placeAccessory();
    QMessageBox::showEvent(event);  // sizes the box to its texts
    // Placed once its size is known and before it maps; a show from the window manager
    // (after minimising, say) leaves it where it is.
    if (!event->spontaneous())
        placeOnScreen();
}
