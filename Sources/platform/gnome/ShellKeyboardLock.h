#pragma once

#include <QDBusMessage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>

class QDBusPendingCall;

// One keyboard lock that GNOME Shell holds for the app through Tidymote's extension
// (Sources/gnome-extension/lock.js), and the card the shell draws meanwhile. Nothing here
// waits on the bus: every call is sent, and its answer handled when it comes.
//
// The lock is held from the shell's yes to Lock, and only for as long as the shell says
// nothing else: a refusal, the extension's "Lost" (the key focus taken for good, the
// extension disabled, its time run out), or the shell leaving the bus ends it, and onLost
// says so, once. The shell holds it for a lease of some seconds at a time, which renew()
// extends: should this process stop renewing it (hung, stopped), the keys come back by
// themselves; should it go, they come back at once.
//
// The calls come from the session bus connection that owns the app's name: the extension
// serves nobody else.
class ShellKeyboardLock : public QObject {
    Q_OBJECT

public:
    // How long the shell holds the keys after each renewal.
    static constexpr int leaseSeconds = 10;

    // Asks the shell for the keyboard.
    explicit ShellKeyboardLock(QObject* parent = nullptr);
    // Gives the keyboard back, whether or not the shell has said yes yet.
    ~ShellKeyboardLock() override;

    bool isHeld() const { return held_; }
    // Whether the shell said no because something else kept the keyboard's focus.
    bool refusedBusy() const { return refusedBusy_; }
    // Extends the lease; meant for about once a second.
    void renew();

    // The card with these texts (headline, hint, countdown, caught, unlock, addTime; those
    // left out stay as they were), on the monitor with the pointer.
    void showCard(const QMap<QString, QString>& texts);
    void hideCard();

    // The shell holds the keyboard now.
    std::function<void()> onHeld;
    // It never did or no longer does; `why` for the log.
    std::function<void(const QString& why)> onLost;
    // Key presses swallowed since the lock began, as the shell counts them.
    std::function<void(quint32 count)> onKeys;
    // "unlock" or "addTime": clicked on the card.
    std::function<void(const QString& button)> onButton;
    // Where the card and its Unlock and "Add a minute" buttons are, in the shell's layout.
    std::function<void(const QRect& card, const QRect& unlock, const QRect& addTime)> onCardPlaced;

private slots:
    void signalled(const QDBusMessage& message);

private:
    void lockCall();
    // Sends `method`; a failure, once the lock is asked for, loses it.
    void send(const QString& method, const QVariantList& arguments = {}, bool answerMatters = true);
    void lose(const QString& why);

    bool asked_ = false;
    bool held_ = false;
    bool lost_ = false;
    bool refusedBusy_ = false;
    // The shell's unique name, from its yes: its signals count, nobody else's.
    QString shell_;
};
