// The extension's entry for GNOME Shell 45 and later, which load extensions as modules.
import Clutter from 'gi://Clutter';
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import St from 'gi://St';

import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

import {Card} from './card.js';
import {KeyboardLock, shellFrom} from './lock.js';

export default class TidymoteExtension extends Extension {
    enable() {
        // The focused app's input method sees every key first, unless the lock takes it.
        const shell = shellFrom({Clutter, Gio, GLib, St, Main, global, holdsInputMethod: true});
        this._lock = new KeyboardLock(shell, (...args) => new Card(...args));
        this._lock.enable();
    }

    disable() {
        this._lock.disable();
        this._lock = null;
    }
}
