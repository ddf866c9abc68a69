// The event tap on X11: an active grab of the keyboard (and, when pointer events are
// tapped, of the pointer) on the root window. While we hold the grab the X server sends
// every key and click to us alone, so "swallow" is simply not letting the event go on,
// and "pass" lets Qt deliver it to our own window. The whole life of the grab is here,
// top to bottom: take it (retrying briefly while another client holds it), read and judge
// events, take it back whenever it slips away, release it.
//
// The keyboard is grabbed on a connection of its own, which the main thread reads itself:
// a blocked key then costs one wake-up of one thread, where Qt's connection would read it
// on Qt's event thread and hand it over. It also keeps Qt's popups, which grab on Qt's
// connection, from ending a lock when they close. Keys never pass anywhere, so nothing is
// lost by Qt not seeing them. Only while one of our popups is open (in the keyboard lock
// the pointer is free, so a drop-down of ours can open) is the keyboard held on Qt's
// connection, which the popup needs for its own grab. The pointer is always grabbed on
// Qt's connection, so that clicks that pass reach our windows.
//
// Every tap of the process grabs on the same two connections, where a single ungrab ends
// the grab whoever took it. When one lock follows another, the new tap grabs before the
// old one lets go, so each device is given back only by the last tap that holds it. The
// keyboard's lock state (Caps, Num and Scroll Lock) is saved when the keyboard is first
// held and put back when it is given back: a lock key hit while locked changes nothing.
//
// The keyboard's own connection is X11KeyboardConnection's; what each X event is in the
// lock's vocabulary is X11EventTranslation's.
#include "EventTap.h"
#include "InputEvents.h"
#include "TrustCheck.h"
#include "X11EventTranslation.h"
#include "X11KeyboardConnection.h"
#include "Xcb.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xinput.h>
// xkb.h names a field "explicit"; C++ reserves the word.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;

// Another client's grab usually ends within moments (a menu closing, a key combination
// being released): keep asking for a little while before giving up.
constexpr auto grabRetryInterval = 50ms;
constexpr auto grabPatience = 1000ms;
// The server tells of almost every way a grab on the root ends; for the rest, one look in
// this many rechecks while nothing is amiss.
constexpr int quietRecheckEvery = 4;

using namespace InputEvents;

// The kinds of the keyboard, and those of the pointer that X reports while the pointer is
// grabbed: a tap for any of them grabs the device.
constexpr std::uint64_t keyboardMask = mask(keyTypes);
constexpr std::uint64_t pointerMask = mask(buttonTypes) | maskBit(leftMouseDragged)
                                      | maskBit(rightMouseDragged) | maskBit(otherMouseDragged);

using Xcb::own;

// What the process's taps hold between them.
struct Holders {
    int keyboard = 0;
    int pointer = 0;
    // XKB's locked modifiers when the keyboard was first held; empty without XKB.
    std::optional<std::uint8_t> lockedModifiers;
    // The keyboard is held on Qt's connection for as long as one of our popups is open.
    bool keyboardOnQt = false;
};

Holders& holders() {
    static Holders shared;
    return shared;
}

// XKB requests are refused until the connection has said which version it speaks.
bool useXkb(xcb_connection_t* connection) {
    static Xcb::PerConnection<bool> used;
    return used(connection, [](xcb_connection_t* c) {
        auto reply = own(xcb_xkb_use_extension_reply(
            c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
        return reply && reply->supported;
    });
}

// The locked modifiers are asked for and read apart, so that the question can travel with
// the grab that follows it and both are answered in one round trip.
std::optional<xcb_xkb_get_state_cookie_t> askLockedModifiers(xcb_connection_t* connection) {
    if (!useXkb(connection))
        return std::nullopt;
    return xcb_xkb_get_state(connection, XCB_XKB_ID_USE_CORE_KBD);
}

std::optional<std::uint8_t> lockedModifiers(xcb_connection_t* connection,
                                            std::optional<xcb_xkb_get_state_cookie_t> asked) {
    if (!asked)
        return std::nullopt;
    auto reply = own(xcb_xkb_get_state_reply(connection, *asked, nullptr));
    if (!reply)
        return std::nullopt;
    return reply->lockedMods;
}

void restoreLockedModifiers(xcb_connection_t* connection, std::uint8_t modifiers) {
    xcb_xkb_latch_lock_state(connection, XCB_XKB_ID_USE_CORE_KBD, 0xff, modifiers, 0, 0, 0, 0, 0);
}

class X11EventTap final : public QObject,
                          public QAbstractNativeEventFilter,
                          public EventTap,
                          private X11KeyboardConnection::Listener {
public:
    static std::unique_ptr<EventTap> create(std::uint64_t mask, Callback callback) {
        lastRefusal() = InputRefusal::unavailable;
        // Under Wayland a grab through XWayland may succeed while native clients still get
        // every key: refuse rather than claim a lock we do not hold.
        if (isWaylandSession())
            return nullptr;
        const std::optional<Xcb::Display> display = Xcb::display();
        if (!display)
            return nullptr;

        // Without a second connection the keyboard is grabbed on Qt's, as the pointer is.
        X11KeyboardConnection* keyboard =
            (mask & keyboardMask) ? X11KeyboardConnection::of(display->root) : nullptr;
        std::unique_ptr<X11EventTap> tap(new X11EventTap(display->connection, keyboard,
                                                         display->root, mask, std::move(callback)));
        if (!tap->grabWaiting())
            return nullptr;
        return tap;
    }

    static InputRefusal& lastRefusal() {
        static InputRefusal refusal = InputRefusal::unavailable;
        return refusal;
    }

    ~X11EventTap() override {
        // The connection belongs to the application; without it there is nothing to release.
        if (!QCoreApplication::instance())
            return;
        QCoreApplication::instance()->removeNativeEventFilter(this);
        if (keyboard_)
            keyboard_->forget(this);
        if (enabled_)
            ungrab();
    }

    void setEnabled(bool enabled) override {
        if (enabled == enabled_)
            return;
        enabled_ = enabled;
        if (enabled) {
            hold();
            takeBack(Wait::forAnswer);
        } else {
            ungrab();
        }
    }

    bool isEnabled() const override { return enabled_; }

    // A grab lost to another program while it held the keyboard is asked for again at
    // every recheck until it is ours. Otherwise a look now and then, for a grab that ended
    // without a word from the server (the focus was on the root itself): its requests wait
    // for whatever this turn of the event loop paints, so that the server wakes once for
    // both, and the flush behind every paint makes sure they leave.
    void recheck() override {
        if (!enabled_)
            return;
        if (retakePending_) {
            takeBack(Wait::forAnswer);
            return;
        }
        if (++quietRechecks_ < quietRecheckEvery)
            return;
        quietRechecks_ = 0;
        takeBack(Wait::no);
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (!enabled_ || eventType != "xcb_generic_event_t")
            return false;
        return handle(static_cast<const xcb_generic_event_t*>(message));
    }

    // An event from either connection; true when it is swallowed.
    bool handle(const xcb_generic_event_t* event) override {
        if (!enabled_)
            return false;
        // The server says when a grab on the root starts or ends, ours included (focus
        // events for the keyboard, crossing events for the pointer): whatever ended, ask
        // for ours again. Asking while we hold it changes nothing and says nothing, so
        // this cannot feed itself.
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_FOCUS_IN || type == XCB_FOCUS_OUT) {
            const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
            if (focus->event == root_ && isGrabMode(focus->mode))
                takeBack(Wait::forAnswer);
            return false;
        }
        if (type == XCB_ENTER_NOTIFY || type == XCB_LEAVE_NOTIFY) {
            const auto* crossing = reinterpret_cast<const xcb_enter_notify_event_t*>(event);
            if (crossing->event == root_ && isGrabMode(crossing->mode))
                takeBack(Wait::forAnswer);
            return false;
        }
        // Keys are told apart by the keyboard mapping, which has changed.
        if (type == XCB_MAPPING_NOTIFY) {
            loadKeymap();
            return false;
        }
        TappedEvent tapped;
        if (!X11EventTranslation::translate(event, xinputOpcode_, tapped) || !(mask_ & maskBit(tapped.type)))
            return false;
        // Qt selects XInput events on the physical devices as well as on the master
        // pointer, so one click on our window arrives twice: judge it once.
        std::optional<DeviceEventKey> key;
        if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
            key = DeviceEventKey::of(reinterpret_cast<const xcb_input_button_press_event_t*>(event));
            if (lastDeviceEvent_ && *lastDeviceEvent_ == *key)
                return lastDeviceEventSwallowed_;
        }
        // The callback may remove this tap; the copy keeps it callable until it returns.
        const Callback callback = callback_;
        const bool swallowed = callback(tapped) == Verdict::swallow;
        if (key) {
            lastDeviceEvent_ = key;
            lastDeviceEventSwallowed_ = swallowed;
            if (!swallowed
                && X11EventTranslation::postEmulatedButton(
                    reinterpret_cast<const xcb_input_button_press_event_t*>(event)))
                return true;
        }
        return swallowed;
    }

protected:
    void customEvent(QEvent*) override {
        xcb_flush(connection_);
        if (keys_ != connection_)
            xcb_flush(keys_);
    }

    // A Qt popup (menu, combo box list) grabs the keyboard and pointer for itself on Qt's
    // connection, and ungrabs both when it closes. Qt takes them right after the popup's
    // window is shown, and leaves the pointer alone when it cannot have the keyboard,
    // which would leave a drop-down that clicks elsewhere do not close: the keyboard moves
    // to Qt's connection first. Whatever the popup ended when it closed is taken back.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (!enabled_ || (type != QEvent::Show && type != QEvent::Hide))
            return false;
        const auto* window = qobject_cast<QWindow*>(watched);
        if (!window || window->type() != Qt::Popup)
            return false;
        if (type == QEvent::Show) {
            if (grabsKeyboard_)
                keyboardToQt();
            return false;
        }
        QTimer::singleShot(0, this, [this] {
            if (enabled_)
                takeBack(Wait::forAnswer);
        });
        return false;
    }

private:
    X11EventTap(xcb_connection_t* connection, X11KeyboardConnection* keyboard, xcb_window_t root,
                std::uint64_t mask, Callback callback)
        : connection_(connection), keys_(keyboard ? keyboard->connection() : connection),
          keyboard_(keyboard), root_(root), mask_(mask), callback_(std::move(callback)),
          grabsKeyboard_(mask & keyboardMask), grabsPointer_(mask & pointerMask),
          xinputOpcode_(X11EventTranslation::xinputOpcode(connection)) {
        if (!X11EventTranslation::keymapLoaded())
            loadKeymap();
        if (keyboard_)
            keyboard_->listen(this);
        QCoreApplication::instance()->installNativeEventFilter(this);
        QCoreApplication::instance()->installEventFilter(this);
    }

    // After waiting for a reply on the keyboard's connection.
    void keysRead() const {
        if (keyboard_)
            keyboard_->drainSoon();
    }

    // Where the keyboard is grabbed now.
    xcb_connection_t* keyboardConnection() const {
        return holders().keyboardOnQt ? connection_ : keys_;
    }

    xcb_grab_status_t grabKeyboard() {
        // owner_events false: every key goes to the root window, our own windows included.
        xcb_connection_t* const on = keyboardConnection();
        auto reply = own(xcb_grab_keyboard_reply(
            on,
            xcb_grab_keyboard(on, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                              XCB_GRAB_MODE_ASYNC),
            nullptr));
        keysRead();
        return reply ? xcb_grab_status_t(reply->status) : XCB_GRAB_STATUS_NOT_VIEWABLE;
    }

    // Grabs by two clients cannot overlap: the grab on one connection has ended, as the
    // server sees it, before the other asks. Keys typed in that moment go to the focused
    // window; the hand-over takes two round trips.
    void moveKeyboard(xcb_connection_t* from, xcb_connection_t* to) {
        xcb_ungrab_keyboard(from, XCB_CURRENT_TIME);
        own(xcb_get_input_focus_reply(from, xcb_get_input_focus(from), nullptr));
        holders().keyboardOnQt = to == connection_;
        grabKeyboard();
    }

    // Before one of our popups takes the keyboard on Qt's connection.
    void keyboardToQt() {
        if (keys_ != connection_ && !holders().keyboardOnQt)
            moveKeyboard(keys_, connection_);
    }

    xcb_grab_status_t grabPointer() {
        // owner_events true: clicks on our own windows are reported to them as usual (and
        // still come through the filter); everything else is reported to the root.
        auto reply = own(xcb_grab_pointer_reply(
            connection_,
            xcb_grab_pointer(connection_, 1, root_, pointerEventMask, XCB_GRAB_MODE_ASYNC,
                             XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, XCB_CURSOR_NONE,
                             XCB_CURRENT_TIME),
            nullptr));
        return reply ? xcb_grab_status_t(reply->status) : XCB_GRAB_STATUS_NOT_VIEWABLE;
    }

    // `inUse` is what a failure means when another client holds the grab.
    template <typename Grab>
    bool grabWithin(QDeadlineTimer deadline, Grab grab, InputRefusal inUse) {
        for (;;) {
            const xcb_grab_status_t status = (this->*grab)();
            if (status == XCB_GRAB_STATUS_SUCCESS)
                return true;
            if (status != XCB_GRAB_STATUS_ALREADY_GRABBED && status != XCB_GRAB_STATUS_FROZEN)
                return false;
            if (deadline.remainingTimeAsDuration() < grabRetryInterval) {
                lastRefusal() = inUse;
                return false;
            }
            QThread::msleep(std::chrono::milliseconds(grabRetryInterval).count());
        }
    }

    // Takes the grabs, waiting up to grabPatience while another client holds them. On
    // failure nothing stays held.
    bool grabWaiting() {
        const QDeadlineTimer deadline(grabPatience);
        const bool firstKeyboardHolder = grabsKeyboard_ && holders().keyboard == 0;
        std::optional<xcb_xkb_get_state_cookie_t> modifiers;
        if (firstKeyboardHolder) {
            // An open popup of ours holds the keyboard on Qt's connection already.
            holders().keyboardOnQt = keys_ != connection_ && ownPopupOpen();
            // The modifiers as they were before the grab; their answer comes with the grab's.
            modifiers = askLockedModifiers(keys_);
            if (keyboardConnection() != keys_)
                xcb_flush(keys_);
        }
        const bool keyboardHeld =
            !grabsKeyboard_
            || grabWithin(deadline, &X11EventTap::grabKeyboard, InputRefusal::keyboardInUse);
        if (firstKeyboardHolder) {
            holders().lockedModifiers = lockedModifiers(keys_, modifiers);
            keysRead();
        }
        if (!keyboardHeld)
            return false;
        if (grabsPointer_
            && !grabWithin(deadline, &X11EventTap::grabPointer, InputRefusal::pointerInUse)) {
            if (grabsKeyboard_ && holders().keyboard == 0) {
                xcb_ungrab_keyboard(keyboardConnection(), XCB_CURRENT_TIME);
                xcb_flush(keyboardConnection());
                holders().keyboardOnQt = false;
            }
            return false;
        }
        hold();
        enabled_ = true;
        watchRootFocus();
        return true;
    }

    static bool isGrabMode(std::uint8_t mode) {
        return mode == XCB_NOTIFY_MODE_GRAB || mode == XCB_NOTIFY_MODE_UNGRAB;
    }

    // Focus and crossing events on the root are how the server tells of grabs starting and
    // ending there, each to the connection whose grab they concern. The root's event mask
    // is per client; Qt has set its own connection's: add to it.
    void watchRootFocus() {
        if (keys_ != connection_) {
            const std::uint32_t focus = XCB_EVENT_MASK_FOCUS_CHANGE;
            xcb_change_window_attributes(keys_, root_, XCB_CW_EVENT_MASK, &focus);
            xcb_flush(keys_);
        }
        const std::uint32_t wanted =
            (keys_ == connection_ ? XCB_EVENT_MASK_FOCUS_CHANGE : 0)
            | (grabsPointer_ ? XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW : 0);
        if (wanted == 0)
            return;
        auto reply = own(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, root_), nullptr));
        if (!reply || (reply->your_event_mask & wanted) == wanted)
            return;
        const std::uint32_t mask = reply->your_event_mask | wanted;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }

    // While one of our own popups is open, it holds the keyboard grab on Qt's connection:
    // keys still come to this process and are judged as ever. Taking the grab back to the
    // root would take the focus from the popup, and Qt closes a popup that loses it.
    static bool ownPopupOpen() {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        return std::any_of(windows.begin(), windows.end(), [](const QWindow* window) {
            return window->type() == Qt::Popup && window->isVisible();
        });
    }

    enum class Wait : std::uint8_t { no, forAnswer };

    // Grabbing again while we hold the grab changes nothing. With Wait::forAnswer a grab
    // that another client holds leaves the take-back pending for the next recheck.
    void takeBack(Wait wait) {
        std::optional<xcb_grab_keyboard_cookie_t> keyboard;
        std::optional<xcb_grab_pointer_cookie_t> pointer;
        const bool popupOpen = grabsKeyboard_ && ownPopupOpen();
        // Our popups are gone: the keyboard goes home to its own connection.
        if (grabsKeyboard_ && holders().keyboardOnQt && !popupOpen)
            moveKeyboard(connection_, keys_);
        xcb_connection_t* const keysOn = keyboardConnection();
        if (grabsKeyboard_ && (keysOn != connection_ || grabsPointer_ || !popupOpen))
            keyboard = xcb_grab_keyboard(keysOn, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                         XCB_GRAB_MODE_ASYNC);
        if (grabsPointer_)
            pointer = xcb_grab_pointer(connection_, 1, root_, pointerEventMask, XCB_GRAB_MODE_ASYNC,
                                       XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, XCB_CURSOR_NONE,
                                       XCB_CURRENT_TIME);
        if (wait == Wait::no) {
            if (keyboard)
                xcb_discard_reply(keysOn, keyboard->sequence);
            if (pointer)
                xcb_discard_reply(connection_, pointer->sequence);
            return;
        }
        bool held = true;
        if (keyboard) {
            auto reply = own(xcb_grab_keyboard_reply(keysOn, *keyboard, nullptr));
            keysRead();
            held = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        }
        if (pointer) {
            auto reply = own(xcb_grab_pointer_reply(connection_, *pointer, nullptr));
            held = held && reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        }
        retakePending_ = !held;
    }

    void hold() {
        holders().keyboard += grabsKeyboard_ ? 1 : 0;
        holders().pointer += grabsPointer_ ? 1 : 0;
    }

    void ungrab() {
        if (grabsPointer_ && --holders().pointer == 0)
            xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
        if (grabsKeyboard_ && --holders().keyboard == 0) {
            // Put back before the keyboard goes, so that no key reaches anyone in between.
            if (holders().lockedModifiers)
                restoreLockedModifiers(keyboardConnection(), *holders().lockedModifiers);
            holders().lockedModifiers.reset();
            xcb_ungrab_keyboard(keyboardConnection(), XCB_CURRENT_TIME);
            holders().keyboardOnQt = false;
            // Nothing more to hear on the keyboard's connection until the next lock.
            if (keys_ != connection_) {
                const std::uint32_t none = 0;
                xcb_change_window_attributes(keys_, root_, XCB_CW_EVENT_MASK, &none);
            }
            xcb_flush(keys_);
        }
        xcb_flush(connection_);
    }

public:
    bool keysDown() const override {
        auto reply = own(xcb_query_keymap_reply(keys_, xcb_query_keymap(keys_), nullptr));
        keysRead();
        if (!reply)
            return false;
        return std::any_of(std::begin(reply->keys), std::end(reply->keys),
                           [](std::uint8_t bits) { return bits != 0; });
    }

private:
    void loadKeymap() {
        X11EventTranslation::loadKeymap(keys_);
        keysRead();
    }

    struct DeviceEventKey {
        std::uint16_t type;
        std::uint32_t detail;
        xcb_timestamp_t time;
        std::int32_t x, y;
        static DeviceEventKey of(const xcb_input_button_press_event_t* e) {
            return {e->event_type, e->detail, e->time, e->root_x, e->root_y};
        }
        bool operator==(const DeviceEventKey&) const = default;
    };

    static constexpr std::uint16_t pointerEventMask = XCB_EVENT_MASK_BUTTON_PRESS
                                                      | XCB_EVENT_MASK_BUTTON_RELEASE
                                                      | XCB_EVENT_MASK_BUTTON_MOTION;

    // Qt's connection, and the one the keyboard is grabbed on: our own, or Qt's again.
    xcb_connection_t* const connection_;
    xcb_connection_t* const keys_;
    const QPointer<X11KeyboardConnection> keyboard_;
    const xcb_window_t root_;
    const std::uint64_t mask_;
    const Callback callback_;
    const bool grabsKeyboard_;
    const bool grabsPointer_;
    const std::uint8_t xinputOpcode_;
    bool enabled_ = false;
    std::optional<DeviceEventKey> lastDeviceEvent_;
    bool lastDeviceEventSwallowed_ = false;
    // A take-back found the grab held by another client.
    bool retakePending_ = false;
    int quietRechecks_ = 0;
};

} // namespace

std::unique_ptr<EventTap> createSystemEventTap(std::uint64_t mask, EventTap::Callback callback) {
    return X11EventTap::create(mask, std::move(callback));
}

InputRefusal lastSystemEventTapRefusal() { return X11EventTap::lastRefusal(); }

void prepareSystemEventTap() {
    if (isWaylandSession())
        return;
    if (const std::optional<Xcb::Display> display = Xcb::display()) {
        X11EventTranslation::xinputOpcode(display->connection);
        if (X11KeyboardConnection* keyboard = X11KeyboardConnection::of(display->root)) {
            useXkb(keyboard->connection());
            X11EventTranslation::loadKeymap(keyboard->connection());
            keyboard->drainSoon();
        }
    }
}
