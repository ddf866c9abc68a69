/*
 * Checks the application menu both as data and as live shortcuts. One test flattens the menu model
 * to text and compares it with the expected titles and chords. The others put the menu on a shown
 * window, give a widget the focus, send key chords through the XInput helpers and wait for the
 * effect. Edit chords are followed to a recording widget and to a real text field, the close chord
 * to the window's visibility, and the quit chord to the end of the event loop.
 */
#include "MainMenu.h"
#include "XInput.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

// A focusable widget that answers every Edit command by name and records what reached
// it, so each chord can be followed to its command.
class EditTarget : public QWidget {
    Q_OBJECT
public:
    // Keeps arrival order and repeats, so a command delivered twice shows up as two entries.
    QStringList received;
    // A plain QWidget takes no focus by default; without this policy the tests could not wait for
    // it to become the focus widget.
    EditTarget() { setFocusPolicy(Qt::StrongFocus); setMinimumSize(200, 40); }
public slots:
    void undo() { received << QStringLiteral("undo"); }
    void redo() { received << QStringLiteral("redo"); }
    void cut() { received << QStringLiteral("cut"); }
    void copy() { received << QStringLiteral("copy"); }
    void paste() { received << QStringLiteral("paste"); }
    void selectAll() { received << QStringLiteral("selectAll"); }
};

class TestMainMenu : public QObject {
    Q_OBJECT

    static QString describe(const MainMenu::Menu& menu) {
        QStringList lines;
        for (const MainMenu::Item& top : menu.items) {
            QString line = top.title + QStringLiteral(":");
            for (const MainMenu::Menu& sub : top.submenu)
                for (const MainMenu::Item& item : sub.items)
                    line += item.isSeparator
                                ? QStringLiteral(" | ---")
                                : QStringLiteral(" | ") + item.title + QStringLiteral(" ")
                                      + item.keyEquivalent.toString(QKeySequence::PortableText);
            lines << line;
        }
        return menu.title + QStringLiteral("\n") + lines.join(QLatin1Char('\n'));
    }

    // A window the way the app's windows carry the menu.
    struct Window {
        QWidget widget;
        // Both children start without a parent; adding them to the layout below hands them to the
        // widget, which deletes them.
        EditTarget* target = new EditTarget;
        QLineEdit* field = new QLineEdit;
        Window() {
            auto* layout = new QVBoxLayout(&widget);
            layout->addWidget(target);
            layout->addWidget(field);
            MainMenu::install(&widget, MainMenu::make(QStringLiteral("Tidymote")));
        }
    };

private slots:
    void make_buildsTheThreeMenusInOrder() {
        QCOMPARE(describe(MainMenu::make(QStringLiteral("Tidymote"))),
                 QStringLiteral("Main\n"
                                "Tidymote: | Quit Tidymote Ctrl+Q\n"
                                "File: | Close Window Ctrl+W\n"
                                "Edit: | Undo Ctrl+Z | Redo Ctrl+Shift+Z | --- | Cut Ctrl+X"
                                " | Copy Ctrl+C | Paste Ctrl+V | Select All Ctrl+A"));
        // A second name shows that both the first menu's title and its quit entry follow the
        // argument.
        const MainMenu::Menu other = MainMenu::make(QStringLiteral("Other"));
        QCOMPARE(other.items.front().title, QStringLiteral("Other"));
        QCOMPARE(other.items.front().submenu.front().items.front().title, QStringLiteral("Quit Other"));
    }

    void editChord_reachesTheFocusedWidget_data() {
        QTest::addColumn<QString>("chord");
        QTest::addColumn<QString>("command");
        QTest::newRow("ctrl+z undoes") << "ctrl+z" << "undo";
        QTest::newRow("ctrl+shift+z redoes") << "ctrl+shift+z" << "redo";
        QTest::newRow("ctrl+x cuts") << "ctrl+x" << "cut";
        QTest::newRow("ctrl+c copies") << "ctrl+c" << "copy";
        QTest::newRow("ctrl+v pastes") << "ctrl+v" << "paste";
        QTest::newRow("ctrl+a selects all") << "ctrl+a" << "selectAll";
    }
    void editChord_reachesTheFocusedWidget() {
        QFETCH(QString, chord);
        QFETCH(QString, command);
        Window window;
        QVERIFY(XInput::showActive(&window.widget));
        window.target->setFocus();
        QTRY_VERIFY(window.target->hasFocus());
        QVERIFY(XInput::key(chord));
        // Comparing the whole list also fails if the chord triggers a second command or the same
        // one twice.
        QTRY_COMPARE_WITH_TIMEOUT(window.target->received, QStringList{command}, XInput::deadline);
    }

    void editChords_workInATextField() {
        Window window;
        QVERIFY(XInput::showActive(&window.widget));
        window.field->setFocus();
        QTRY_VERIFY(window.field->hasFocus());
        QVERIFY(XInput::xdotool({"type", "--delay", "1", "wipe"}));
        QTRY_COMPARE_WITH_TIMEOUT(window.field->text(), QStringLiteral("wipe"), XInput::deadline);
        // Cut needs the selection made here, so the empty field proves both chords; one undo must
        // then restore the whole word.
        QVERIFY(XInput::key("ctrl+a"));
        QVERIFY(XInput::key("ctrl+x"));
        QTRY_COMPARE_WITH_TIMEOUT(window.field->text(), QString(), XInput::deadline);
        QVERIFY(XInput::key("ctrl+z"));
        QTRY_COMPARE_WITH_TIMEOUT(window.field->text(), QStringLiteral("wipe"), XInput::deadline);
    }

    void closeWindow_hidesTheWindowAndTheSameOneComesBack() {
        Window window;
        QVERIFY(XInput::showActive(&window.widget));
        QVERIFY(XInput::key("ctrl+w"));
        QTRY_VERIFY_WITH_TIMEOUT(!window.widget.isVisible(), XInput::deadline);
        // Showing the same widget again works only because closing hid it without destroying it.
        QVERIFY(XInput::showActive(&window.widget));
        QVERIFY(window.target->received.isEmpty());
    }

    // Last: it leaves the application's event loop through quit().
    void quit_leavesThroughTheApplicationsQuitPath() {
        Window window;
        QVERIFY(XInput::showActive(&window.widget));
        bool aboutToQuit = false;
        connect(qApp, &QCoreApplication::aboutToQuit, this, [&] { aboutToQuit = true; });
        // Fires only once exec() runs, so the chord meets a running loop.
        QTimer::singleShot(0, this, [] { XInput::key("ctrl+q"); });
        // If the chord does nothing, this ends the loop with 1, and the comparison with 0 fails
        // instead of the test hanging.
        QTimer::singleShot(XInput::deadline * 3, this, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(aboutToQuit);
    }
};

QTEST_MAIN(TestMainMenu)
#include "tst_mainmenu.moc"
