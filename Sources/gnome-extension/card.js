// The card of a keyboard lock, drawn by the shell: what is locked, how to get out, the time
// left, the presses caught, "Add a minute" and Unlock. The app sends every text, in the
// user's language, and hears of clicks on the two buttons; the shell draws it above every
// window, on the monitor the pointer was on when it first showed, and never gives it the
// keyboard. The pointer stays free around it.
//
// Shared by both forms of the extension, like lock.js.

function label(St, Clutter, styleClass) {
    return new St.Label({style_class: styleClass, x_align: Clutter.ActorAlign.CENTER});
}

function box(St, Clutter, props, vertical) {
    const made = new St.BoxLayout(props);
    // GNOME 48 names it by orientation; the older shells only know `vertical`.
    if (made.orientation !== undefined)
        made.orientation = vertical ? Clutter.Orientation.VERTICAL : Clutter.Orientation.HORIZONTAL;
    else
        made.vertical = vertical;
    return made;
}

// Where an actor is on the stage, as x, y, width, height in whole pixels.
function frameOf(actor) {
    const [x, y] = actor.get_transformed_position();
    const [width, height] = actor.get_transformed_size();
    return [Math.round(x), Math.round(y), Math.round(width), Math.round(height)];
}

export class Card {
    // `onButton('unlock' | 'addTime')` on a click; `onPlaced([card, unlock, addTime])`
    // with the frames of the card and its buttons on the stage, each time they change.
    constructor(shell, onButton, onPlaced) {
        const {St, Clutter} = shell;
        this._shell = shell;
        this._onPlaced = onPlaced;
        this._placed = '';
        this._monitor = -1;
        this._idle = 0;

        this.actor = box(St, Clutter, {style_class: 'tidymote-card', reactive: true}, true);
        this._icon = new St.Icon({
            icon_name: 'input-keyboard-symbolic', style_class: 'tidymote-card-icon',
            x_align: Clutter.ActorAlign.CENTER,
        });
        this._headline = label(St, Clutter, 'tidymote-card-headline');
        this._hint = label(St, Clutter, 'tidymote-card-hint');
        this._countdown = label(St, Clutter, 'tidymote-card-countdown');
        this._caught = label(St, Clutter, 'tidymote-card-caught');
        this._addTime = new St.Button({style_class: 'tidymote-card-button', can_focus: false});
        this._unlock = new St.Button({
            style_class: 'tidymote-card-button tidymote-card-unlock', can_focus: false,
        });
        this._addTime.connect('clicked', () => onButton('addTime'));
        this._unlock.connect('clicked', () => onButton('unlock'));
        const buttons = box(St, Clutter, {
            style_class: 'tidymote-card-buttons', x_align: Clutter.ActorAlign.CENTER,
        }, false);
        buttons.add_child(this._addTime);
        buttons.add_child(this._unlock);
        const content = box(St, Clutter, {
            style_class: 'tidymote-card-content', y_align: Clutter.ActorAlign.CENTER, y_expand: true,
        }, true);
        for (const child of [this._icon, this._headline, this._hint, this._countdown, buttons, this._caught])
            content.add_child(child);
        this.actor.add_child(content);

        for (const actor of [this.actor, this._addTime, this._unlock])
            actor.connect('notify::allocation', () => this._placedLater());
        this._monitorsChanged = shell.layout.connect('monitors-changed', () => this._place());
        this.actor.hide();
        shell.layout.addTopChrome(this.actor);
    }

    // `texts`: headline, hint, countdown, caught, unlock, addTime. Missing ones stay as
    // they were.
    show(texts) {
        const labels = {
            headline: this._headline, hint: this._hint, countdown: this._countdown, caught: this._caught,
        };
        const buttons = {unlock: this._unlock, addTime: this._addTime};
        for (const [key, text] of Object.entries(texts)) {
            if (labels[key])
                labels[key].text = text;
            else if (buttons[key])
                buttons[key].label = text;
        }
        if (this._monitor < 0) {
            this._monitor = this._shell.currentMonitor();
            this._place();
            this.actor.show();
        }
    }

    destroy() {
        if (this._idle)
            this._shell.cancel(this._idle);
        this._idle = 0;
        this._shell.layout.disconnect(this._monitorsChanged);
        this._shell.layout.removeChrome(this.actor);
        this.actor.destroy();
    }

    // Centred on its monitor; on the primary one should that monitor go.
    _place() {
        const {layout} = this._shell;
        const monitor = layout.monitors[this._monitor] ?? layout.primaryMonitor;
        if (!monitor)
            return;
        const [, , width, height] = this.actor.get_preferred_size();
        this.actor.set_position(Math.floor(monitor.x + (monitor.width - width) / 2),
            Math.floor(monitor.y + (monitor.height - height) / 2));
    }

    // Told once the layout has settled: allocations change one actor at a time.
    _placedLater() {
        if (this._idle)
            return;
        this._idle = this._shell.idle(() => {
            this._idle = 0;
            const frames = [this.actor, this._unlock, this._addTime].map(frameOf);
            const placed = JSON.stringify(frames);
            if (placed !== this._placed && this.actor.visible) {
                this._placed = placed;
                this._onPlaced(frames);
            }
        });
    }
}
