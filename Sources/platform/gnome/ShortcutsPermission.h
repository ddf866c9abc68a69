#pragma once

#include <QDBusMessage>
#include <QObject>

#include <functional>

// GNOME Shell's answer to whether Tidymote may inhibit the desktop's shortcuts, which the
// covers of a lock need to hold the keys there. The shell asks the user in a dialog of its
// own and keeps the answer in the desktop's permission store (table "gnome", id
// "shortcuts-inhibitor"), under the id of the app's desktop file; GNOME's settings page for
// the app changes it there too.
//
// A watcher lives while a lock waits for the answer: the shell writes it to the store as
// the user gives it, and a no comes nowhere else (the shell just never activates the
// inhibitors).
class ShortcutsPermission : public QObject {
    Q_OBJECT

public:
    enum class Answer { unknown, granted, denied };

    // The desktop file's id the answer is kept under.
    static const char* const appId;

    // The remembered answer; unknown when the store has none or cannot be reached. Asks the
    // store, waiting for it up to two seconds; one that did not answer in time is not
    // asked for a minute, and its last answer stands meanwhile.
    static Answer remembered();

    // The user gave no answer to a lock's question in time. Until the store holds a yes,
    // the app counts the permission as missing; a remembered answer counts as it is.
    static void noteUnanswered();
    // Whether the permission counts as given: remembered as yes, or not yet asked and not
    // left unanswered.
    static bool counts();

    // Watches the store; `onAnswer` runs with the new answer whenever the app's changes.
    explicit ShortcutsPermission(QObject* parent = nullptr);
    std::function<void(Answer)> onAnswer;

private slots:
    void changed(const QDBusMessage& message);
};
