#!/usr/bin/python3
"""tst_accessibility.py TIDYMOTE_BINARY

The app as a screen reader meets it, through AT-SPI, inside the private X session: the
test starts the session's accessibility bus itself, runs the real binary with Qt's
accessibility on, reads the tree, finds every control by its accessible name and role,
presses the welcome window's buttons through their accessible actions, follows the card
through a lock, and works the settings window from the keyboard.
"""
import os
import subprocess
import sys
import tempfile
import time
import unittest

import pyatspi
from gi.repository import GLib

BINARY = None
DEADLINE = 20.0


def wait_for(condition, what, timeout=DEADLINE):
    """Polls `condition` (letting AT-SPI events in) until it answers something true."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        result = condition()
        if result:
            return result
        # Delivers the events queued for the listeners, without blocking.
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def walk(node):
    if node is None:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:  # a window that went away meanwhile
            continue
        yield from walk(child)


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    assert "Press" in names, names
    action.doAction(names.index("Press"))


def start_accessibility_bus():
    """The session's accessibility bus, as a desktop session would start it."""
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                stderr=subprocess.DEVNULL)
    def ready():
        return subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                               "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
    end = time.monotonic() + DEADLINE
    while not ready():
        if time.monotonic() > end:
            raise RuntimeError("the accessibility bus did not start")
        time.sleep(0.05)
    return launcher


class App:
    """The real binary with its own settings folder, in the given language."""

    def __init__(self, language="C"):
        self.config = tempfile.TemporaryDirectory()
        env = dict(os.environ)
        env.update({"XDG_CONFIG_HOME": self.config.name, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                    "LANGUAGE": language, "LANG": "C.UTF-8", "LC_ALL": ""})
        env.pop("LC_ALL")
        self.env = env
        self.process = subprocess.Popen([BINARY], env=env, stderr=subprocess.DEVNULL)

    def node(self):
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.name == "Tidymote" and app.get_process_id() == self.process.pid:
                    return app
            except Exception:
                continue
        return None

    def find(self, role, name=None, description=None, shown=True):
        app = self.node()
        for node in walk(app):
            try:
                if role is not None and node.getRole() != role:
                    continue
                if name is not None and node.name != name:
                    continue
                if description is not None and node.description != description:
                    continue
            except Exception:
                continue
            if shown and not showing(node):
                continue
            return node
        return None

    def wait(self, role, name=None, description=None):
        return wait_for(lambda: self.find(role, name, description), f"{role} named {name!r}")

    def open(self, url):
        subprocess.run([BINARY, url], env=self.env, check=True, timeout=DEADLINE)

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.config.cleanup()


def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "50", *names], check=True)


class TestAccessibility(unittest.TestCase):
    def setUp(self):
        self.app = None

    def tearDown(self):
        if self.app:
            self.app.stop()

    def test_welcome_everyControlNamed_andPressedThroughItsAction(self):
        self.app = App()
        app = self.app
        for role, name in [(pyatspi.ROLE_LABEL, "Welcome to Tidymote"),
                           (pyatspi.ROLE_LABEL, "Allow input access"),
                           (pyatspi.ROLE_LABEL, "Try a lock"),
                           (pyatspi.ROLE_PUSH_BUTTON, "Lock keyboard"),
                           (pyatspi.ROLE_PUSH_BUTTON, "Clean screen")]:
            with self.subTest(name=name):
                app.wait(role, name)
        window = wait_for(lambda: app.find(pyatspi.ROLE_FRAME, "Tidymote"), "the welcome window")
        self.assertTrue(showing(window))
        # The session is an X11 one: step 1 is done, and its badge says so.
        app.wait(None, "Step 1, done")
        app.wait(None, "Step 2")

        # A lock, started and ended through the accessible actions, as a screen reader does.
        names = []
        listener = lambda event: names.append(event.source.name)
        pyatspi.Registry.registerEventListener(listener, "object:property-change:accessible-name")
        try:
            press(app.find(pyatspi.ROLE_PUSH_BUTTON, "Lock keyboard"))
            card = wait_for(lambda: app.find(pyatspi.ROLE_ALERT), "the lock card")
            self.assertTrue(card.name.startswith("Keyboard locked. Unlocks by itself in "), card.name)
            self.assertEqual(card.description, "Click Unlock when you're done.")
            announced = wait_for(lambda: [n for n in names if n.startswith("Keyboard locked.")],
                                 "the card announcing the lock")
            self.assertEqual(len(announced), 1, names)
            unlock = app.wait(pyatspi.ROLE_PUSH_BUTTON, "Unlock")
            more = app.wait(pyatspi.ROLE_PUSH_BUTTON, "Add a minute")

            before = card.name
            press(more)
            wait_for(lambda: len([n for n in names if n.startswith("Keyboard locked.")]) == 2,
                     "the card announcing the added minute")
            added = names[-1]
            self.assertGreater(added, before.replace("2:", "1:"), (before, added))
            # The countdown goes on, read from the tree at any time, without a word.
            wait_for(lambda: card.name != added, "the countdown to move on")
            self.assertEqual(len([n for n in names if n.startswith("Keyboard locked.")]), 2, names)

            press(unlock)
            wait_for(lambda: app.find(pyatspi.ROLE_ALERT) is None, "the card to go")
        finally:
            pyatspi.Registry.deregisterEventListener(listener, "object:property-change:accessible-name")

    def test_settings_everyControlNamed_andWorkedFromTheKeyboard(self):
        self.app = App()
        app = self.app
        app.wait(pyatspi.ROLE_PUSH_BUTTON, "Lock keyboard")
        app.open("tidymote://settings")
        window = app.wait(pyatspi.ROLE_FRAME, "General")
        # The tab's button is checkable: Qt presents it as a check box.
        for role, name in [(pyatspi.ROLE_CHECK_BOX, "General"),
                           (pyatspi.ROLE_LABEL, "Input access"),
                           (pyatspi.ROLE_LABEL, "Allowed"),
                           (pyatspi.ROLE_CHECK_BOX, "Check for updates automatically"),
                           (pyatspi.ROLE_PUSH_BUTTON, "Check for Updates…")]:
            with self.subTest(name=name):
                app.wait(role, name)
        # A picker reads as its choice, described by its setting's title, which labels it.
        pickers = {n.description: n.name for n in walk(app.node())
                   if n.getRole() == pyatspi.ROLE_COMBO_BOX and showing(n)}
        self.assertEqual(pickers, {"Opening Tidymote": "Lock keyboard",
                                   "Unlock by itself after": "2 minutes"})
        for title in pickers:
            label = app.find(pyatspi.ROLE_LABEL, title)
            targets = [r.getTarget(0) for r in label.getRelationSet()
                       if r.getRelationType() == pyatspi.RELATION_LABEL_FOR]
            self.assertEqual([t.name for t in targets], [pickers[title]])
        infos = [n for n in walk(app.node()) if n.name == "More about this setting" and showing(n)]
        self.assertEqual(len(infos), 3)
        for info in infos:
            self.assertEqual(info.getRole(), pyatspi.ROLE_PUSH_BUTTON)
            self.assertTrue(info.description, "an info button without its explanation")

        # Tab from the window goes through the controls in reading order; Space opens the
        # explanation, which a screen reader reads as it takes the focus; Escape closes it.
        focused = lambda: next((n for n in walk(app.node())
                                if showing(n) and n.getState().contains(pyatspi.STATE_FOCUSED)), None)
        order = []
        for _ in range(4):
            key("Tab")
            node = wait_for(lambda: focused() if focused() not in order else None, "the focus to move")
            order.append(node)
        self.assertEqual([(n.getRoleName(), n.name) for n in order][1:4],
                         [("push button", "More about this setting"),
                          ("combo box", "Lock keyboard"),
                          ("push button", "More about this setting")])
        spoken = []
        listener = lambda event: spoken.append(event.source.name) if event.detail1 else None
        pyatspi.Registry.registerEventListener(listener, "object:state-changed:focused")
        try:
            key("Shift+Tab", "Shift+Tab", "space")
            explanation = infos[0].description
            wait_for(lambda: explanation in spoken, "the explanation to take the focus")
            key("Escape")
            wait_for(lambda: spoken[-1] == "More about this setting",
                     "the focus back on the info button")
        finally:
            pyatspi.Registry.deregisterEventListener(listener, "object:state-changed:focused")

    def test_language_followsTheSystemLocale(self):
        self.app = App(language="de")
        app = self.app
        app.wait(pyatspi.ROLE_LABEL, "Willkommen bei Tidymote")
        app.wait(pyatspi.ROLE_PUSH_BUTTON, "Tastatur sperren")
        app.wait(None, "Schritt 1, erledigt")


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    bus = start_accessibility_bus()
    try:
        unittest.main(verbosity=2)
    finally:
        bus.terminate()
