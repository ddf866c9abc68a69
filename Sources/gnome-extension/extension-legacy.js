// The extension's entry for GNOME Shell 43 and 44, which load extensions as scripts.
/* exported init */
const {Clutter, Gio, GLib, St} = imports.gi;
const Main = imports.ui.main;
const Me = imports.misc.extensionUtils.getCurrentExtension();
const {KeyboardLock, shellFrom} = Me.imports.lock;
const {Card} = Me.imports.card;

class TidymoteExtension {
    enable() {
        // No app's input method gets a key while the shell has the key focus.
        const shell = shellFrom({Clutter, Gio, GLib, St, Main, global, holdsInputMethod: false});
        this._lock = new KeyboardLock(shell, (...args) => new Card(...args));
        this._lock.enable();
    }

    disable() {
        this._lock.disable();
        this._lock = null;
    }
}

function init() {
    return new TidymoteExtension();
}
