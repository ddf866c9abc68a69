// gjs -m tst_extension.js MODULE_FORM_DIR
//
// The GNOME Shell extension's logic in its module form (GNOME 45 and later, which cannot
// run here), against stand-ins for the shell: its stage, window manager, layout and St
// widgets. The bus is real: a private one, where the test's connections play the shell,
// the app that owns Tidymote's name, and a stranger. The same logic in the script form is
// run for real by GNOME Shell 43 (tst_shellkeyboardlock).
//
// Also checks that the module form's entry parses as a module: loading it here can only
// fail on the shell's own modules, which exist only inside the shell.

import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import System from 'system';

const formDir = System.programArgs[0];
const {KeyboardLock, OBJECT_PATH, INTERFACE, APP_NAME} = await import(`file://${formDir}/lock.js`);
const {Card} = await import(`file://${formDir}/card.js`);

let failures = 0;
let checks = 0;

function check(condition, what) {
    checks++;
    if (!condition) {
        failures++;
        printerr(`FAIL: ${what}`);
    }
}

function equal(actual, expected, what) {
    const same = JSON.stringify(actual) === JSON.stringify(expected);
    check(same, `${what}: got ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)}`);
}

// --- Stand-ins for the shell ---------------------------------------------------------

const Clutter = {
    EventType: {KEY_PRESS: 8, KEY_RELEASE: 9, BUTTON_PRESS: 6, MOTION: 3, SCROLL: 12},
    EVENT_STOP: true,
    EVENT_PROPAGATE: false,
    ActorAlign: {CENTER: 3},
    Orientation: {HORIZONTAL: 0, VERTICAL: 1},
};

let nextHandler = 0;

class Actor {
    constructor(props = {}) {
        this.visible = true;
        this.destroyed = false;
        this.parent = null;
        this.children = [];
        this.position = [0, 0];
        this.size = [0, 0];
        this._handlers = [];
        Object.assign(this, props);
    }

    connect(name, handler) {
        this._handlers.push({id: ++nextHandler, name, handler});
        return nextHandler;
    }

    disconnect(id) {
        const before = this._handlers.length;
        this._handlers = this._handlers.filter(h => h.id !== id);
        if (this._handlers.length === before)
            throw new Error(`no handler ${id} to disconnect`);
    }

    handlers(name) {
        return this._handlers.filter(h => h.name === name).length;
    }

    emit(name, ...args) {
        let answer;
        for (const h of this._handlers.filter(x => x.name === name))
            answer = h.handler(this, ...args);
        return answer;
    }

    add_child(child) {
        this.children.push(child);
        child.parent = this;
    }

    show() {
        this.visible = true;
    }

    hide() {
        this.visible = false;
    }

    is_mapped() {
        return !this.destroyed && this.visible;
    }

    destroy() {
        if (this.destroyed)
            return;
        this.destroyed = true;
        this.emit('destroy');
        this._handlers = [];
    }

    set_position(x, y) {
        this.position = [x, y];
    }

    get_preferred_size() {
        return [...this.size, ...this.size];
    }

    get_transformed_position() {
        const [px, py] = this.parent?.get_transformed_position() ?? [0, 0];
        return [px + this.position[0], py + this.position[1]];
    }

    get_transformed_size() {
        return this.size;
    }

    grab_key_focus() {
        stage.set_key_focus(this);
    }
}

// The stage: whoever has the key focus, and who hears of it changing.
const stage = new Actor({key_focus: null});
// A thief that takes the focus back whenever it loses it, as a rival lock would.
let rival = null;
stage.set_key_focus = function (actor) {
    if (this.key_focus === actor)
        return;
    this.key_focus = actor;
    this.emit('notify::key-focus');
    if (rival && this.key_focus !== rival)
        this.set_key_focus(rival);
};

const windowManager = new Actor();

// The St widgets the card is built of, as big as the stylesheet makes them.
const sizes = {'tidymote-card': [380, 280], 'tidymote-card-button': [120, 32]};
class Widget extends Actor {
    constructor(props = {}) {
        super(props);
        this.size = sizes[(props.style_class ?? '').split(' ')[0]] ?? [0, 0];
    }
}
class Button extends Widget {
    click() {
        this.emit('clicked');
    }
}
const St = {BoxLayout: Widget, Label: Widget, Icon: Widget, Button};

// Two monitors side by side; the pointer is on the right one.
const layout = new Actor({
    monitors: [{index: 0, x: 0, y: 0, width: 1280, height: 800},
        {index: 1, x: 1280, y: 0, width: 1920, height: 1080}],
    chrome: [],
    addTopChrome(actor) {
        this.chrome.push(actor);
    },
    removeChrome(actor) {
        this.chrome = this.chrome.filter(a => a !== actor);
    },
});
layout.primaryMonitor = layout.monitors[0];

// Timers and idles run only when a test says so.
const timers = new Map();
let nextTimer = 0;
function runIdles() {
    for (const [id, timer] of [...timers]) {
        if (timer.idle) {
            timers.delete(id);
            timer.then();
        }
    }
}
function runTimeout() {
    for (const [id, timer] of [...timers]) {
        if (!timer.idle) {
            timers.delete(id);
            timer.then();
            return timer.milliseconds;
        }
    }
    return null;
}

let filter = null;
const holders = [];
let holderTakesFocus = true;

function shellOn(bus) {
    return {
        Clutter, Gio, GLib, St, bus, stage, windowManager, layout,
        currentMonitor: () => 1,
        addEventFilter: f => {
            check(filter === null, 'one event filter at a time');
            filter = f;
            return 42;
        },
        removeEventFilter: id => {
            equal(id, 42, 'the filter removed is the one added');
            filter = null;
        },
        timeout: (milliseconds, then) => {
            timers.set(++nextTimer, {milliseconds, then});
            return nextTimer;
        },
        idle: then => {
            timers.set(++nextTimer, {idle: true, then});
            return nextTimer;
        },
        cancel: id => check(timers.delete(id), 'a timer cancelled was still pending'),
        makeFocusHolder: () => {
            const holder = new Actor();
            if (!holderTakesFocus)
                holder.grab_key_focus = () => {};
            holders.push(holder);
            return holder;
        },
    };
}

function key(type) {
    return filter ? filter({type: () => type}) : null;
}

// --- The bus ---------------------------------------------------------------------------

const testBus = new Gio.TestDBus({flags: Gio.TestDBusFlags.NONE});
testBus.up();
const address = testBus.get_bus_address();

function connect() {
    return Gio.DBusConnection.new_for_address_sync(address,
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        null, null);
}

const shellBus = connect();
const appBus = connect();
const strangerBus = connect();

// Lets the loop run until `done()` or the deadline.
function settle(done = () => false, milliseconds = 2000) {
    const context = GLib.MainContext.default();
    const until = GLib.get_monotonic_time() + milliseconds * 1000;
    while (!done() && GLib.get_monotonic_time() < until)
        context.iteration(false) || GLib.usleep(1000);
    return done();
}

function call(bus, method, parameters = null) {
    let outcome = null;
    bus.call(shellBus.get_unique_name(), OBJECT_PATH, INTERFACE, method, parameters, null,
        Gio.DBusCallFlags.NONE, 5000, null, (b, result) => {
            try {
                b.call_finish(result);
                outcome = 'ok';
            } catch (e) {
                outcome = Gio.DBusError.get_remote_error(e) ?? e.message;
            }
        });
    settle(() => outcome !== null);
    return outcome;
}

// Every signal of the interface that reaches `bus`, as [name, values].
function listen(bus) {
    const heard = [];
    bus.signal_subscribe(null, INTERFACE, null, OBJECT_PATH, null, Gio.DBusSignalFlags.NONE,
        (c, sender, path, iface, name, parameters) => heard.push([name, parameters.deepUnpack()]));
    return heard;
}

function ownName(bus) {
    let done = false;
    bus.call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', 'RequestName',
        new GLib.Variant('(su)', [APP_NAME, 4]), null, Gio.DBusCallFlags.NONE, -1, null, (b, r) => {
            b.call_finish(r);
            done = true;
        });
    settle(() => done);
}

function releaseName(bus) {
    let done = false;
    bus.call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', 'ReleaseName',
        new GLib.Variant('(s)', [APP_NAME]), null, Gio.DBusCallFlags.NONE, -1, null, (b, r) => {
            b.call_finish(r);
            done = true;
        });
    settle(() => done);
}

const texts = {
    headline: 'Keyboard locked', hint: 'Click Unlock when you are done.',
    countdown: 'Unlocks by itself in 2:00', caught: ' ', unlock: 'Unlock', addTime: 'Add a minute',
};
const lockFor = seconds => new GLib.Variant('(u)', [seconds]);

// Each test gets a fresh extension, enabled, with the app owning its name.
function withLock(test) {
    filter = null;
    rival = null;
    holderTakesFocus = true;
    timers.clear();
    stage.key_focus = null;
    layout.chrome = [];
    const lock = new KeyboardLock(shellOn(shellBus), (...args) => new Card(...args));
    lock.enable();
    ownName(appBus);
    const heard = listen(appBus);
    const overheard = listen(strangerBus);
    try {
        test(lock, heard, overheard);
    } finally {
        if (lock._exported)
            lock.disable();
        releaseName(appBus);
        settle(() => false, 20);
    }
}

function heardOnly(heard, name) {
    return heard.filter(([n]) => n === name).map(([, values]) => values);
}

// --- The tests -------------------------------------------------------------------------

const tests = {
    strangerIsRefusedEverything() {
        for (const [method, parameters] of [['Lock', lockFor(60)], ['Unlock', null],
            ['ShowCard', new GLib.Variant('(a{ss})', [texts])], ['HideCard', null]]) {
            withLock(lock => {
                equal(call(strangerBus, method, parameters), 'org.freedesktop.DBus.Error.AccessDenied',
                    `a stranger's ${method}`);
                check(!lock.isLocked && stage.key_focus === null && filter === null,
                    `nothing held after a stranger's ${method}`);
            });
        }
        // Nor may it end the owner's lock, or change its card.
        withLock(lock => {
            equal(call(appBus, 'Lock', lockFor(60)), 'ok', 'the owner locks');
            equal(call(strangerBus, 'Unlock'), 'org.freedesktop.DBus.Error.AccessDenied', 'a stranger unlocks');
            check(lock.isLocked && stage.key_focus === holders.at(-1), 'still held after a stranger\'s Unlock');
        });
        // Owning the name is what counts, not having owned it once.
        withLock(lock => {
            releaseName(appBus);
            equal(call(appBus, 'Lock', lockFor(60)), 'org.freedesktop.DBus.Error.AccessDenied',
                'a former owner locks');
            check(!lock.isLocked, 'nothing held for a former owner');
        });
    },

    lockHoldsEveryKeyAndCountsThePressesForTheOwnerAlone() {
        withLock((lock, heard, overheard) => {
            const before = new Actor();
            stage.key_focus = before;
            equal(call(appBus, 'Lock', lockFor(60)), 'ok', 'Lock');
            check(stage.key_focus === holders.at(-1), 'the holder has the key focus');
            check(windowManager.emit('filter-keybinding', {}) === true, 'every keybinding is filtered');
            for (let i = 0; i < 5; i++) {
                equal(key(Clutter.EventType.KEY_PRESS), Clutter.EVENT_STOP, 'a key press is swallowed');
                equal(key(Clutter.EventType.KEY_RELEASE), Clutter.EVENT_STOP, 'a key release is swallowed');
            }
            for (const type of [Clutter.EventType.BUTTON_PRESS, Clutter.EventType.MOTION, Clutter.EventType.SCROLL])
                equal(key(type), Clutter.EVENT_PROPAGATE, `pointer event ${type} passes`);
            settle(() => heardOnly(heard, 'KeyBlocked').length === 5);
            equal(heardOnly(heard, 'KeyBlocked'), [[1], [2], [3], [4], [5]], 'one count per press');
            equal(overheard.length, 0, 'nobody else hears the lock');

            equal(call(appBus, 'Unlock'), 'ok', 'Unlock');
            check(!lock.isLocked && filter === null && windowManager.handlers('filter-keybinding') === 0,
                'Unlock lets everything go');
            check(stage.key_focus === before, 'the key focus goes back where it was');
            settle(() => false, 50);
            equal(heardOnly(heard, 'Lost'), [], 'an unlock asked for is no loss');
        });
    },

    keyFocusTakenIsTakenBack_andALockThatCannotHoldItEnds() {
        withLock((lock, heard) => {
            equal(call(appBus, 'Lock', lockFor(60)), 'ok', 'Lock');
            // A click on a window: mutter clears the stage's key focus.
            stage.set_key_focus(null);
            check(stage.key_focus === holders.at(-1) && lock.isLocked, 'taken back from a click');
            const menu = new Actor();
            stage.set_key_focus(menu);
            check(stage.key_focus === holders.at(-1), 'taken back from a menu');
            rival = new Actor();
            stage.set_key_focus(rival);
            check(!lock.isLocked && filter === null, 'a rival that keeps the focus ends the lock');
            settle(() => heardOnly(heard, 'Lost').length > 0);
            equal(heardOnly(heard, 'Lost'), [['focus']], 'told as lost');
            rival = null;
        });
        withLock(lock => {
            holderTakesFocus = false;
            equal(call(appBus, 'Lock', lockFor(60)), `${INTERFACE}.Error.NotHeld`, 'a focus that does not come');
            check(!lock.isLocked && filter === null && stage.handlers('notify::key-focus') === 0,
                'nothing left behind');
        });
    },

    lockEndsByItself() {
        const ways = {
            'the app lets its name go': () => releaseName(appBus),
            'its time runs out': () => equal(runTimeout(), 30 * 1000, 'the time given'),
            'the extension is disabled': lock => lock.disable(),
            'the holder goes': () => holders.at(-1).destroy(),
        };
        const reasons = {
            'the app lets its name go': 'gone', 'its time runs out': 'expired',
            'the extension is disabled': 'disabled', 'the holder goes': 'focus',
        };
        for (const [way, end] of Object.entries(ways)) {
            withLock((lock, heard) => {
                equal(call(appBus, 'Lock', lockFor(30)), 'ok', `Lock before ${way}`);
                equal(call(appBus, 'ShowCard', new GLib.Variant('(a{ss})', [texts])), 'ok', 'ShowCard');
                end(lock);
                settle(() => !lock.isLocked && heardOnly(heard, 'Lost').length > 0);
                check(!lock.isLocked && filter === null && windowManager.handlers('filter-keybinding') === 0,
                    `nothing held once ${way}`);
                check(layout.chrome.length === 0 && timers.size === 0, `the card and timers gone once ${way}`);
                equal(heardOnly(heard, 'Lost'), [[reasons[way]]], `told why, once ${way}`);
            });
        }
    },

    lockAgainRenewsTheTime() {
        withLock(lock => {
            equal(call(appBus, 'Lock', lockFor(10)), 'ok', 'Lock');
            equal(call(appBus, 'Lock', lockFor(20)), 'ok', 'Lock again');
            equal(holders.length > 0 && holders.filter(h => !h.destroyed).length, 1, 'one holder');
            equal(runTimeout(), 20 * 1000, 'the newer time counts');
            check(!lock.isLocked, 'ends then');
            equal(call(appBus, 'Lock', lockFor(100000)), 'ok', 'Lock for too long');
            equal(runTimeout(), 3600 * 1000, 'held an hour at most');
        });
    },

    cardShowsWhileLocked_onThePointersMonitor_andItsButtonsTellTheApp() {
        withLock((lock, heard) => {
            equal(call(appBus, 'ShowCard', new GLib.Variant('(a{ss})', [texts])), `${INTERFACE}.Error.NotLocked`,
                'no card without a lock');
            equal(call(appBus, 'Lock', lockFor(60)), 'ok', 'Lock');
            equal(call(appBus, 'ShowCard', new GLib.Variant('(a{ss})', [texts])), 'ok', 'ShowCard');
            equal(layout.chrome.length, 1, 'the card is chrome');
            const card = layout.chrome[0];
            check(card.visible, 'shown');
            equal(card.position, [1280 + (1920 - 380) / 2, (1080 - 280) / 2], 'centred on the pointer\'s monitor');
            const find = styleClass => {
                const all = [];
                const walk = a => {
                    all.push(a);
                    a.children.forEach(walk);
                };
                walk(card);
                return all.filter(a => (a.style_class ?? '').split(' ').includes(styleClass));
            };
            equal(find('tidymote-card-headline')[0].text, texts.headline, 'the headline');
            equal(find('tidymote-card-countdown')[0].text, texts.countdown, 'the countdown');
            const [unlock] = find('tidymote-card-unlock');
            equal(unlock.label, 'Unlock', 'the Unlock button');

            equal(call(appBus, 'ShowCard', new GLib.Variant('(a{ss})', [{countdown: 'Unlocks by itself in 1:59'}])),
                'ok', 'a new countdown');
            equal(find('tidymote-card-countdown')[0].text, 'Unlocks by itself in 1:59', 'the new countdown');
            equal(find('tidymote-card-headline')[0].text, texts.headline, 'the rest as it was');
            equal(layout.chrome.length, 1, 'still one card');

            // The shell lays the card out: the app hears where it and its buttons are, once.
            card.emit('notify::allocation');
            unlock.emit('notify::allocation');
            runIdles();
            settle(() => heardOnly(heard, 'CardPlaced').length > 0);
            const placed = heardOnly(heard, 'CardPlaced');
            equal(placed.length, 1, 'placed once');
            equal(placed[0][0], [1280 + 770, 400, 380, 280], 'the card\'s frame');

            unlock.click();
            find('tidymote-card-button').find(b => b !== unlock).click();
            settle(() => heardOnly(heard, 'ButtonClicked').length === 2);
            equal(heardOnly(heard, 'ButtonClicked'), [['unlock'], ['addTime']], 'the buttons, as clicked');

            equal(call(appBus, 'HideCard'), 'ok', 'HideCard');
            check(layout.chrome.length === 0 && card.destroyed && lock.isLocked, 'the card goes, the lock stays');
        });
    },
};

// The module form's entry parses; importing it fails only where it needs the shell.
function entryParsesAsAModule() {
    const process = Gio.Subprocess.new(['gjs', '-m', `${formDir}/extension.js`],
        Gio.SubprocessFlags.STDERR_PIPE | Gio.SubprocessFlags.STDOUT_SILENCE);
    const [, , errors] = process.communicate_utf8(null, null);
    check(!errors.includes('SyntaxError'), `the entry is a valid module:\n${errors}`);
    check(/ImportError.*(resource:\/\/\/org\/gnome\/shell\/|gi:\/\/(St|Clutter))/.test(errors) ||
          /Typelib file for namespace '(St|Clutter)'/.test(errors),
    `what fails is only the shell's own modules:\n${errors}`);
}

for (const [name, test] of Object.entries(tests)) {
    const before = failures;
    try {
        test();
    } catch (e) {
        failures++;
        printerr(`FAIL: ${name} threw ${e}\n${e.stack}`);
    }
    print(`${failures === before ? 'PASS' : 'FAIL'}: ${name}`);
}
entryParsesAsAModule();

for (const bus of [shellBus, appBus, strangerBus])
    bus.close_sync(null);
testBus.down();
print(`${checks} checks, ${failures} failed`);
System.exit(failures === 0 ? 0 : 1);
