// The keyboard lock GNOME Shell holds for Tidymote. A Wayland app there cannot keep the
// keys while the pointer stays free for other apps; the shell can. While the stage's key
// focus is on a shell actor of ours, mutter hands no key to any window, and taking key
// focus takes no grab: clicks, scrolling and focus changes reach windows as usual. So:
//
// - an invisible text actor takes the key focus, and takes it back whenever anything else
//   does, a click on a window included;
// - from GNOME 45 on, mutter hands keys to the focused app's input method before it looks
//   at the key focus: there the actor is editable, which takes the input method's focus
//   from the app. (Until the app asks for it again, its input method then stays off after
//   the lock, so GNOME 43 and 44, whose input methods get no key while the key focus is
//   the shell's, keep a plain actor.)
// - every shell keybinding (Alt+Tab, the overview's Super, media keys, switching to
//   another session) asks the window manager's filter first, and ours says no to all;
// - while shell menus or dialogs hold a grab, keys would reach them: an event filter
//   swallows every key before any actor sees it, and counts the presses.
//
// Only the process that owns Tidymote's bus name may ask, over a small interface on the
// shell's own connection; it learns of each swallowed press as a count, never which key.
// The lock lets go by itself when that name loses its owner, when the time it was given
// runs out, and when the extension is disabled; the app hears "Lost" for anything it did
// not ask for.
//
// This file is shared by both forms of the extension: it imports nothing, and gets the
// shell's libraries and objects from the form's entry (see shellFrom()).

// As the app spells them (Sources/core/BusContract.h).
export const APP_NAME = 'io.tidymote.Tidymote';
export const OBJECT_PATH = '/io/tidymote/Tidymote/KeyboardLock';
export const INTERFACE = 'io.tidymote.Tidymote.KeyboardLock';

// The longest the app may ask for at once; it asks again well before that runs out.
export const MAXIMUM_SECONDS = 3600;

export const INTERFACE_XML = `<node>
  <interface name="${INTERFACE}">
    <method name="Lock">
      <arg type="u" name="seconds" direction="in"/>
    </method>
    <method name="Unlock"/>
    <method name="ShowCard">
      <arg type="a{ss}" name="texts" direction="in"/>
    </method>
    <method name="HideCard"/>
    <signal name="KeyBlocked">
      <arg type="u" name="count"/>
    </signal>
    <signal name="ButtonClicked">
      <arg type="s" name="button"/>
    </signal>
    <signal name="CardPlaced">
      <arg type="(iiii)" name="card"/>
      <arg type="(iiii)" name="unlock"/>
      <arg type="(iiii)" name="addTime"/>
    </signal>
    <signal name="Lost">
      <arg type="s" name="reason"/>
    </signal>
  </interface>
</node>`;

// What the lock and its card use of the shell, from its libraries and objects; tests hand
// in stand-ins of the same shape. `holdsInputMethod`: whether the key focus's holder takes
// the input method's focus too (see the head of this file).
export function shellFrom({Clutter, Gio, GLib, St, Main, global, holdsInputMethod}) {
    return {
        Clutter, Gio, GLib, St,
        bus: Gio.DBus.session,
        stage: global.stage,
        windowManager: global.window_manager,
        layout: Main.layoutManager,
        currentMonitor: () => global.display.get_current_monitor(),
        addEventFilter: filter => Clutter.Event.add_filter(global.stage, event => filter(event)),
        removeEventFilter: id => Clutter.Event.remove_filter(id),
        timeout: (milliseconds, then) => GLib.timeout_add(GLib.PRIORITY_DEFAULT, milliseconds, () => {
            then();
            return GLib.SOURCE_REMOVE;
        }),
        idle: then => GLib.idle_add(GLib.PRIORITY_DEFAULT_IDLE, () => {
            then();
            return GLib.SOURCE_REMOVE;
        }),
        cancel: id => GLib.Source.remove(id),
        makeFocusHolder: () => {
            // Never drawn: nothing in it, no cursor, fully transparent; but mapped, which
            // key focus needs.
            const holder = new Clutter.Text({
                editable: holdsInputMethod, cursor_visible: false, opacity: 0, width: 1, height: 1,
            });
            Main.uiGroup.add_child(holder);
            return holder;
        },
    };
}

export class KeyboardLock {
    // `makeCard(shell, onButton, onPlaced)` makes the card the lock shows (see card.js).
    constructor(shell, makeCard) {
        this._shell = shell;
        this._makeCard = makeCard;
        this._exported = null;
        this._nameWatch = 0;
        // The unique bus name of the app that holds the lock; null while unlocked.
        this._owner = null;
    }

    enable() {
        const {Gio} = this._shell;
        this._exported = Gio.DBusExportedObject.wrapJSObject(INTERFACE_XML, this);
        this._exported.export(this._shell.bus, OBJECT_PATH);
        this._nameWatch = this._shell.bus.signal_subscribe('org.freedesktop.DBus',
            'org.freedesktop.DBus', 'NameOwnerChanged', '/org/freedesktop/DBus', APP_NAME,
            Gio.DBusSignalFlags.NONE, (...args) => this._appNameChanged(args[5].deepUnpack()));
    }

    disable() {
        this._end('disabled');
        this._shell.bus.signal_unsubscribe(this._nameWatch);
        this._nameWatch = 0;
        this._exported.unexport();
        this._exported = null;
    }

    get isLocked() {
        return this._owner !== null;
    }

    // The interface's methods. Each first makes sure the caller owns the app's name.

    LockAsync([seconds], invocation) {
        this._fromApp(invocation, caller => {
            // The name changed hands since: the lock was the old owner's.
            if (this._owner !== null && this._owner !== caller)
                this._end('replaced');
            if (this._owner === null && !this._take(caller)) {
                invocation.return_dbus_error(`${INTERFACE}.Error.NotHeld`,
                    'The shell did not let the keyboard go to the lock');
                return;
            }
            this._holdFor(seconds);
            invocation.return_value(null);
        });
    }

    UnlockAsync(_params, invocation) {
        this._fromApp(invocation, caller => {
            if (this._owner === caller)
                this._release();
            invocation.return_value(null);
        });
    }

    ShowCardAsync([texts], invocation) {
        this._fromApp(invocation, caller => {
            if (this._owner !== caller) {
                invocation.return_dbus_error(`${INTERFACE}.Error.NotLocked`,
                    'The card shows only while the keyboard is locked');
                return;
            }
            if (!this._card) {
                this._card = this._makeCard(this._shell,
                    button => this._tell('ButtonClicked', '(s)', [button]),
                    frames => this._tell('CardPlaced', '((iiii)(iiii)(iiii))', frames));
            }
            this._card.show(texts);
            invocation.return_value(null);
        });
    }

    HideCardAsync(_params, invocation) {
        this._fromApp(invocation, caller => {
            if (this._owner === caller)
                this._dropCard();
            invocation.return_value(null);
        });
    }

    // Runs `then(caller)` when the caller owns the app's name now; refuses the call
    // otherwise. Asked of the bus at every call: a name may change hands at any moment.
    _fromApp(invocation, then) {
        const {Gio, GLib} = this._shell;
        const caller = invocation.get_sender();
        this._shell.bus.call('org.freedesktop.DBus', '/org/freedesktop/DBus',
            'org.freedesktop.DBus', 'GetNameOwner', new GLib.Variant('(s)', [APP_NAME]),
            new GLib.VariantType('(s)'), Gio.DBusCallFlags.NONE, -1, null, (bus, result) => {
                let owner = null;
                try {
                    [owner] = bus.call_finish(result).deepUnpack();
                } catch (e) {
                    // Nobody owns it.
                }
                if (this._exported === null) {
                    invocation.return_dbus_error('org.freedesktop.DBus.Error.UnknownObject',
                        'The extension was disabled');
                } else if (owner === null || owner !== caller) {
                    invocation.return_dbus_error('org.freedesktop.DBus.Error.AccessDenied',
                        `Only the owner of ${APP_NAME} may lock the keyboard`);
                } else {
                    then(caller);
                }
            });
    }

    // Takes the keyboard for `owner`; false, with nothing left behind, when the key focus
    // does not come.
    _take(owner) {
        const {stage, windowManager} = this._shell;
        this._owner = owner;
        this._count = 0;
        // Nothing may slip through between taking the focus and watching it.
        this._filterId = this._shell.addEventFilter(event => this._filter(event));
        this._keybindingId = windowManager.connect('filter-keybinding', () => true);
        this._holder = this._shell.makeFocusHolder();
        this._holderGone = this._holder.connect('destroy', () => {
            this._holder = null;
            this._end('focus');
        });
        this._remember(stage.key_focus);
        this._focusId = stage.connect('notify::key-focus', () => this._keyFocusChanged());
        this._holder.grab_key_focus();
        if (stage.key_focus !== this._holder) {
            this._release();
            return false;
        }
        return true;
    }

    _holdFor(seconds) {
        if (this._deadline)
            this._shell.cancel(this._deadline);
        const length = Math.min(Math.max(seconds, 1), MAXIMUM_SECONDS);
        this._deadline = this._shell.timeout(length * 1000, () => {
            this._deadline = 0;
            this._end('expired');
        });
    }

    // Whatever takes the key focus gets it back once the lock ends, if it is still there.
    _remember(actor) {
        if (this._displacedGone)
            this._displaced.disconnect(this._displacedGone);
        this._displaced = actor;
        this._displacedGone = actor
            ? actor.connect('destroy', () => {
                this._displaced = null;
                this._displacedGone = 0;
            })
            : 0;
    }

    _keyFocusChanged() {
        const {stage} = this._shell;
        if (!this._holder || stage.key_focus === this._holder || this._retaking)
            return;
        this._remember(stage.key_focus);
        // Something that takes it back in turn wins, and the lock is lost.
        this._retaking = true;
        this._holder.grab_key_focus();
        this._retaking = false;
        if (stage.key_focus !== this._holder)
            this._end('focus');
    }

    _filter(event) {
        const {Clutter} = this._shell;
        const type = event.type();
        if (type === Clutter.EventType.KEY_PRESS) {
            this._count++;
            this._tell('KeyBlocked', '(u)', [this._count]);
            return Clutter.EVENT_STOP;
        }
        // What an input method makes of keys, should one still have them (the newer
        // shells' kinds of event; 43 has none).
        const swallowed = [Clutter.EventType.KEY_RELEASE, Clutter.EventType.IM_COMMIT,
            Clutter.EventType.IM_DELETE, Clutter.EventType.IM_PREEDIT];
        return swallowed.includes(type) ? Clutter.EVENT_STOP : Clutter.EVENT_PROPAGATE;
    }

    _appNameChanged([, , newOwner]) {
        if (this._owner !== null && newOwner !== this._owner)
            this._end('gone');
    }

    // A signal for the lock's owner alone.
    _tell(name, type, values) {
        if (this._owner === null)
            return;
        const {GLib} = this._shell;
        try {
            this._shell.bus.emit_signal(this._owner, OBJECT_PATH, INTERFACE, name,
                new GLib.Variant(type, values));
        } catch (e) {
            // The owner has gone; its name's watch ends the lock.
        }
    }

    // The lock ends without the app asking: it hears why.
    _end(reason) {
        if (this._owner === null)
            return;
        this._tell('Lost', '(s)', [reason]);
        this._release();
    }

    _dropCard() {
        if (this._card)
            this._card.destroy();
        this._card = null;
    }

    _release() {
        if (this._owner === null)
            return;
        const {stage, windowManager} = this._shell;
        this._owner = null;
        this._shell.removeEventFilter(this._filterId);
        windowManager.disconnect(this._keybindingId);
        stage.disconnect(this._focusId);
        if (this._deadline)
            this._shell.cancel(this._deadline);
        this._deadline = 0;
        this._dropCard();
        const holder = this._holder;
        this._holder = null;
        if (holder) {
            holder.disconnect(this._holderGone);
            if (stage.key_focus === holder)
                stage.set_key_focus(this._displaced?.is_mapped() ? this._displaced : null);
            holder.destroy();
        }
        this._remember(null);
    }
}
