#include "ShortcutMenu.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>

void ShortcutMenu::keyPressEvent(QKeyEvent* event) {
    const QKeySequence pressed(event->keyCombination());
    for (QAction* action : actions()) {
        if (!action->isEnabled() || !action->isVisible())
            continue;
        for (const QKeySequence& shortcut : action->shortcuts()) {
            if (shortcut.matches(pressed) != QKeySequence::ExactMatch)
                continue;
            // Close first, as choosing the item with the pointer does: the menu's grab
            // ends before whatever the item opens.
            close();
            action->trigger();
            return;
        }
    }
    QMenu::keyPressEvent(event);
}
