/*
 * Builds a menu tree as plain data, turns its entries into window shortcuts and runs the command
 * behind each. make() fills the menus and hangs them under the root with add(); install() walks
 * the tree and gives the window a QAction for each entry that has both a command and a key. A
 * triggered action calls perform(), which quits or closes directly and passes editing commands by
 * slot name to the focused widget. The actions belong to the window and copy what they need, so
 * the tree may be discarded after install().
 */
#include "MainMenu.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>

namespace MainMenu {

namespace {

Item command(const QString& title, Action action, QKeySequence key) {
    return Item{title, action, std::move(key), false, {}};
}

// The names are looked up at run time, so they must match the widgets' slots exactly. perform()
// handles the commands that give null here before it gets this far; a new editing command needs
// its own case.
const char* slotName(Action action) {
    switch (action) {
    case Action::undo: return "undo";
    case Action::redo: return "redo";
    case Action::cut: return "cut";
    case Action::copy: return "copy";
    case Action::paste: return "paste";
    case Action::selectAll: return "selectAll";
    default: return nullptr;
    }
}

// Like a responder chain: the focused widget first, then each of its parents up to the
// window, until one of them has a slot for the command. Qt's text widgets (line edits,
// text edits, spin boxes) all do.
bool sendToFocus(const char* slot, QWidget* window) {
    // indexOfMethod() wants the full signature, such as "copy()", while invokeMethod() below takes
    // the bare name, "copy".
    const QByteArray signature = QByteArray(slot) + "()";
    for (QWidget* widget = QApplication::focusWidget(); widget != nullptr;
         widget = widget->parentWidget()) {
        // parentWidget() climbs across window borders, so from a dialog's field the walk could
        // reach `window` as the dialog's parent. Focus in another window ends it instead.
        if (widget->window() != window)
            return false;
        if (widget->metaObject()->indexOfMethod(signature.constData()) >= 0)
            return QMetaObject::invokeMethod(widget, slot);
        if (widget == window)
            break;
    }
    return false;
}

void installItems(QWidget* window, const Menu& menu) {
    for (const Item& item : menu.items) {
        for (const Menu& submenu : item.submenu)
            installItems(window, submenu);
        if (item.action == Action::none || item.keyEquivalent.isEmpty())
            continue;
        // A second install() on the same window would add a second set, and Qt triggers neither of
        // two actions whose active shortcuts clash.
        auto* action = new QAction(item.title, window);
        action->setShortcut(item.keyEquivalent);
        action->setShortcutContext(Qt::WindowShortcut);
        const Action what = item.action;
        QObject::connect(action, &QAction::triggered, window,
                         [what, window] { perform(what, window); });
        // Being the action's parent only settles ownership; the shortcut works once the action is
        // added to the widget.
        window->addAction(action);
    }
}

} // namespace

Menu make(const QString& appName) {
    Menu main{QCoreApplication::translate("MainMenu", "Main"), {}};

    Menu app{appName, {}};
    app.items.push_back(command(QCoreApplication::translate("MainMenu", "Quit %1").arg(appName),
                                Action::terminate, QKeySequence(Qt::CTRL | Qt::Key_Q)));
    add(std::move(app), main);

    Menu file{QCoreApplication::translate("MainMenu", "File"), {}};
    file.items.push_back(command(QCoreApplication::translate("MainMenu", "Close Window"),
                                 Action::performClose, QKeySequence(Qt::CTRL | Qt::Key_W)));
    add(std::move(file), main);

    Menu edit{QCoreApplication::translate("MainMenu", "Edit"), {}};
    edit.items.push_back(command(QCoreApplication::translate("MainMenu", "Undo"), Action::undo,
                                 QKeySequence(Qt::CTRL | Qt::Key_Z)));
    edit.items.push_back(command(QCoreApplication::translate("MainMenu", "Redo"), Action::redo,
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
    edit.items.push_back(Item{{}, Action::none, {}, true, {}});
    edit.items.push_back(command(QCoreApplication::translate("MainMenu", "Cut"), Action::cut,
                                 QKeySequence(Qt::CTRL | Qt::Key_X)));
    edit.items.push_back(command(QCoreApplication::translate("MainMenu", "Copy"), Action::copy,
                                 QKeySequence(Qt::CTRL | Qt::Key_C)));
    edit.items.push_back(command(QCoreApplication::translate("MainMenu", "Paste"), Action::paste,
                                 QKeySequence(Qt::CTRL | Qt::Key_V)));
    edit.items.push_back(command(QCoreApplication::translate("MainMenu", "Select All"),
                                 Action::selectAll, QKeySequence(Qt::CTRL | Qt::Key_A)));
    add(std::move(edit), main);

    return main;
}

void add(Menu submenu, Menu& parent) {
    // The title is copied before `submenu` is moved from on the next line; the order matters.
    Item item{submenu.title, Action::none, QKeySequence(), false, {}};
    item.submenu.push_back(std::move(submenu));
    parent.items.push_back(std::move(item));
}

void install(QWidget* window, const Menu& menu) { installItems(window, menu); }

bool perform(Action action, QWidget* window) {
    switch (action) {
    case Action::none:
        return false;
    case Action::terminate:
        // The application's quit path: aboutToQuit finishes a running lock first.
        QCoreApplication::quit();
        return true;
    case Action::performClose:
        // False when the window's close event is ignored and it stays open.
        return window->close();
    default:
        return sendToFocus(slotName(action), window);
    }
}

} // namespace MainMenu
