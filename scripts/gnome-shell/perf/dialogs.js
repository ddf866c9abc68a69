// A module GNOME Shell loads at start in the test session (scripts/wayland-session sets
// SHELL_PERF_MODULE=dialogs and puts this folder's parent on GJS_PATH). It writes one
// line to the file WAYLAND_SESSION_SHELL_DIALOGS names once it watches, and then each
// time a system-modal dialog of the shell is ready for keys and each time one closes:
//   watching
//   opened <the dialog's title> | <its description>
//   closed <the dialog's title>
// "Ready for keys" means what the dialog's own key handling needs: it has finished
// opening, holds the shell's modal grab, and the stage's key focus is inside it. Only
// then does a key pressed and released answer it. It also has windows appear and go at
// once (see below). Test infrastructure, never the app's.

const {Gio, GLib} = imports.gi;

const Main = imports.ui.main;
const ModalDialog = imports.ui.modalDialog;

const output = Gio.File.new_for_path(GLib.getenv('WAYLAND_SESSION_SHELL_DIALOGS'))
    .append_to(Gio.FileCreateFlags.NONE, null);

function say(line) {
    output.write_all(new TextEncoder().encode(`${line}\n`), null);
    output.flush(null);
}

// The dialog's heading and text, where it has them (a MessageDialogContent).
function texts(dialog) {
    const content = dialog.contentLayout.get_first_child();
    return [content?.title ?? '', content?.description ?? ''];
}

function readyForKeys(dialog) {
    const focus = global.stage.key_focus;
    return dialog.state === ModalDialog.State.OPENED && dialog._hasModal &&
        focus !== null && dialog.contains(focus);
}

function watch(dialog) {
    if (!(dialog instanceof ModalDialog.ModalDialog))
        return;
    let told = false;
    const tell = () => {
        if (!told && readyForKeys(dialog)) {
            told = true;
            const [title, description] = texts(dialog);
            say(`opened ${title} | ${description}`);
        }
    };
    dialog.connect('notify::state', tell);
    // Tied to the dialog: it goes when the dialog is destroyed.
    global.stage.connectObject('notify::key-focus', tell, dialog);
    dialog.connect('closed', () => say(`closed ${texts(dialog)[0]}`));
}

Main.layoutManager.modalDialogGroup.connect('actor-added', (group, child) => watch(child));

// The shell grows each new window from a hundredth of its size over 150 ms, and more under
// load, while the window already has the keyboard: a click aimed at the window meanwhile
// lands on the desktop behind it (a right click there opens the desktop's menu, which then
// keeps the keyboard and the pointer from every window). Like mutter's own effects in the
// test session (MUTTER_DEBUG_DISABLE_ANIMATIONS, which the shell does not read), the shell's
// window effects are turned off: windows appear, change size and close at once.
Main.wm._shouldAnimate = () => false;

// The shell hands this module to its performance scripting next, which would start a
// helper process (through a fork that runs JavaScript before it execs, and can deadlock
// the shell) and quit the shell when run() ends. Being loaded was all this module wanted.
imports.ui.scripting.runPerfScript = () => say('watching');
