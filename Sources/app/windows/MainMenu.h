#pragma once

#include <QKeySequence>
#include <QString>

#include <vector>

class QWidget;

// The standard commands of the app's windows: quitting, closing the front window and the
// Edit commands. The tree is kept as data; on Linux it is installed as window shortcuts
// of the settings and welcome windows (there is no global menu bar), Ctrl standing for
// Command.
namespace MainMenu {

enum class Action { none, terminate, performClose, undo, redo, cut, copy, paste, selectAll };

struct Menu;

struct Item {
    QString title;
    Action action = Action::none;
    QKeySequence keyEquivalent;
    bool isSeparator = false;
    std::vector<Menu> submenu; // empty, or exactly one menu
};

struct Menu {
    QString title;
    std::vector<Item> items;
};

// "Main", holding the application menu (titled `appName`, with "Quit " + `appName`),
// "File" and "Edit". Each call builds a fresh tree.
Menu make(const QString& appName);

// Hangs `submenu` under `parent` through an item titled like it, with no action.
void add(Menu submenu, Menu& parent);

// Every item with a key equivalent becomes a shortcut of `window` (active while the
// window is). Quit goes through the application's quit path, so a running lock is
// finished first; Close Window hides the window; the Edit items go to the focused widget.
void install(QWidget* window, const Menu& menu);

// Carries out one command for `window`, as its shortcut does. True when something took it.
bool perform(Action action, QWidget* window);

} // namespace MainMenu
