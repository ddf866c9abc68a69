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
        this._lock = new KeyboardLock(shellFrom({Clutter, Gio, GLib, St, Main, global}),
            (...args) => new Card(...args));
        this._lock.enable();
    }

    disable() {
        this._lock.disable();
        this._lock = null;
    }
}
