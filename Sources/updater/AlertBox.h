#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>

// A message box that reads like the system's alerts: the message in bold over the
// informative text, both shown as typed; buttons with words only; an optional accessory
// view (a progress bar, say) between the texts and the buttons. It opens centred over its
// parent window when that is on screen, otherwise on the screen with the pointer, which
// is where the user is looking.
class AlertBox : public QMessageBox {
public:
    // In average characters of the text font: wide enough that two short sentences take
    // two or three lines, not five.
    static constexpr int defaultTextWidth = 48;

    explicit AlertBox(QWidget* parent = nullptr);

    // Never read as markup: feed text and the like may hold angle brackets.
    void setMessage(const QString& message, const QString& informative,
                    int textWidth = defaultTextWidth);

    // Shown under the informative text, as wide as the texts. The box takes ownership.
    void setAccessoryView(QWidget* view);
    QWidget* accessoryView() const { return accessory_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void placeAccessory();
    void placeOnScreen();

    QPointer<QWidget> accessory_;
};
