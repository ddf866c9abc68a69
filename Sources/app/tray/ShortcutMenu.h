#pragma once

#include <QMenu>

// A menu whose items' shortcuts also work while it is open. Qt offers an item's shortcut
// only while its menu hangs in a menu bar or a window, so a menu popped up on its own
// shows "Ctrl+Q" and then lets the keys fall through.
class ShortcutMenu : public QMenu {
    Q_OBJECT

public:
    using QMenu::QMenu;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
