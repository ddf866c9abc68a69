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
#include "EventTap.h"
#include "InputEvents.h"
#include "TrustCheck.h"
#include "Xcb.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xinput.h>
// xkb.h names a field "explicit"; C++ reserves the word.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Where a point of the root window, in the X server's pixels, is in Qt's global
// coordinates, which everything else of a lock (the card, its buttons, the pointer as Qt
// reports it) is in. Qt scales each screen by its own factor (Xft.dpi, QT_SCALE_FACTOR,
// QT_SCREEN_SCALE_FACTORS) about the screen's top-left corner, which both spaces share.
QPointF fromRootPixels(double x, double y) {
    const QPointF pixel(x, y);
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect frame = screen->geometry();
        const double ratio = screen->devicePixelRatio();
        const QRectF pixels(frame.topLeft(), QSizeF(frame.size()) * ratio);
        if (pixels.contains(pixel))
            return QPointF(frame.topLeft()) + (pixel - QPointF(frame.topLeft())) / ratio;
    }
    return pixel;
}

using namespace std::chrono_literals;

// Another client's grab usually ends within moments (a menu closing, a key combination
// being released): keep asking for a little while before giving up.
constexpr auto grabRetryInterval = 50ms;
constexpr auto grabPatience = 1000ms;
// The server tells of almost every way a grab on the root ends; for the rest, one look in
// this many rechecks while nothing is amiss.
constexpr int quietRecheckEvery = 4;
// Keys come in bursts while a cloth goes over the keyboard. Within a burst the keyboard's
// connection is read at most once a frame, whatever came meanwhile at once.
constexpr auto burstReadInterval = 16ms;

using namespace InputEvents;

// The kinds of the keyboard, and those of the pointer that X reports while the pointer is
// grabbed: a tap for any of them grabs the device.
constexpr std::uint64_t keyboardMask = mask(keyTypes);
constexpr std::uint64_t pointerMask = mask(buttonTypes) | maskBit(leftMouseDragged)
                                      | maskBit(rightMouseDragged) | maskBit(otherMouseDragged);

enum class KeyKind : std::uint8_t { ordinary, modifier, media };

// Shift, Control, Caps Lock, Shift Lock, Meta, Alt, Super, Hyper, Num Lock, Mode switch
// and the ISO level and group shifts: the keys X treats as modifiers.
bool isModifierKeysym(xcb_keysym_t sym) {
    return (sym >= 0xffe1 && sym <= 0xffee)    // Shift_L .. Hyper_R
           || (sym >= 0xfe01 && sym <= 0xfe13) // ISO_Lock .. ISO_Level5_Lock
           || sym == 0xff7e                    // Mode_switch
           || sym == 0xff7f;                   // Num_Lock
}

// Volume, mute, media transport, brightness and eject keys.
bool isMediaKeysym(xcb_keysym_t sym) {
    switch (sym) {
    case 0x1008ff02: // XF86MonBrightnessUp
    case 0x1008ff03: // XF86MonBrightnessDown
    case 0x1008ff04: // XF86KbdLightOnOff
    case 0x1008ff05: // XF86KbdBrightnessUp
    case 0x1008ff06: // XF86KbdBrightnessDown
    case 0x1008ff11: // XF86AudioLowerVolume
    case 0x1008ff12: // XF86AudioMute
    case 0x1008ff13: // XF86AudioRaiseVolume
    case 0x1008ff14: // XF86AudioPlay
    case 0x1008ff15: // XF86AudioStop
    case 0x1008ff16: // XF86AudioPrev
    case 0x1008ff17: // XF86AudioNext
    case 0x1008ff1c: // XF86AudioRecord
    case 0x1008ff2c: // XF86Eject
    case 0x1008ff31: // XF86AudioPause
    case 0x1008ff3e: // XF86AudioRewind
    case 0x1008ff97: // XF86AudioForward
    case 0x1008ffb2: // XF86AudioMicMute
        return true;
    default:
        return false;
    }
}

using Xcb::own;

// What the process's taps hold between them.
struct Holders {
    int keyboard = 0;
    int pointer = 0;
    // XKB's locked modifiers when the keyboard was first held; empty without XKB.
    std::optional<std::uint8_t> lockedModifiers;
    // The keyboard is held on Qt's connection for as long as one of our popups is open.
    bool keyboardOnQt = false;
    // Which keys are modifiers and which media keys, in the server's keyboard mapping:
    // read by the first tap, again when the mapping changes.
    std::optional<std::array<KeyKind, 256>> keyKinds;
};

Holders& holders() {
    static Holders shared;
    return shared;
}

// What the server answered each connection of ours to a question asked once: the
// connections live as long as the application.
template <typename Answer>
class PerConnection {
public:
    template <typename Ask>
    Answer operator()(xcb_connection_t* connection, Ask ask) {
        for (const auto& [asked, answer] : answers_) {
            if (asked == connection)
                return answer;
        }
        return answers_.emplace_back(connection, ask(connection)).second;
    }

private:
    std::vector<std::pair<xcb_connection_t*, Answer>> answers_;
};

// Which keys are modifiers and which are media keys, by the first keysym of each
// keycode in the current keyboard mapping.
void loadKeyKinds(xcb_connection_t* connection) {
    std::array<KeyKind, 256>& kinds = holders().keyKinds.emplace();
    kinds.fill(KeyKind::ordinary);
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto reply = own(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, first, count), nullptr));
    if (!reply || reply->keysyms_per_keycode == 0)
        return;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int perKeycode = reply->keysyms_per_keycode;
    const int mapped = xcb_get_keyboard_mapping_keysyms_length(reply.get()) / perKeycode;
    for (int i = 0; i < mapped && first + i < int(kinds.size()); ++i) {
        for (int level = 0; level < std::min(perKeycode, 2); ++level) {
            const xcb_keysym_t sym = syms[i * perKeycode + level];
            if (isModifierKeysym(sym))
                kinds[first + i] = KeyKind::modifier;
            else if (isMediaKeysym(sym))
                kinds[first + i] = KeyKind::media;
            else
                continue;
            break;
        }
    }
}

// XKB requests are refused until the connection has said which version it speaks.
bool useXkb(xcb_connection_t* connection) {
    static PerConnection<bool> used;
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

std::uint8_t xinputOpcode(xcb_connection_t* connection) {
    static PerConnection<std::uint8_t> opcodes;
    return opcodes(connection, [](xcb_connection_t* c) -> std::uint8_t {
        static constexpr char name[] = "XInputExtension";
        auto reply = own(
            xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr));
        return reply && reply->present ? reply->major_opcode : 0;
    });
}

std::uint32_t buttonType(std::uint32_t button, bool press) {
    switch (button) {
    case 1:
        return press ? leftMouseDown : leftMouseUp;
    case 3:
        return press ? rightMouseDown : rightMouseUp;
    case 4: // wheel up, down, left and right
    case 5:
    case 6:
    case 7:
        return scrollWheel;
    default:
        return press ? otherMouseDown : otherMouseUp;
    }
}

std::uint32_t motionType(bool left, bool right, bool other) {
    if (left)
        return leftMouseDragged;
    if (right)
        return rightMouseDragged;
    return other ? otherMouseDragged : mouseMoved;
}

// A touchscreen's first finger also drives the pointer: it moves it, and presses and
// releases its left button. While the pointer is grabbed, the grab owns the whole touch and
// gets only those emulated buttons, on our own windows too (owner_events). Qt ignores
// emulated buttons, expecting the touch events, which went to the grab instead: one that
// the judge lets pass is posted to our window as the plain click it stands for. Posted, so
// that whatever the click does (end the lock, and this tap with it) comes after the judging.
bool postEmulatedButton(const xcb_input_button_press_event_t* event) {
    const bool press = event->event_type == XCB_INPUT_BUTTON_PRESS;
    if (!(event->flags & XCB_INPUT_POINTER_EVENT_FLAGS_POINTER_EMULATED) || event->detail != 1
        || (!press && event->event_type != XCB_INPUT_BUTTON_RELEASE))
        return false;
    const QWindowList windows = QGuiApplication::allWindows();
    const auto window =
        std::find_if(windows.begin(), windows.end(), [event](const QWindow* window) {
            return window->handle() && window->winId() == event->event;
        });
    if (window == windows.end())
        return false;
    const QPointF local =
        QPointF(event->event_x / 65536.0, event->event_y / 65536.0) / (*window)->devicePixelRatio();
    QCoreApplication::postEvent(
        *window,
        new QMouseEvent(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, local,
                        fromRootPixels(event->root_x / 65536.0, event->root_y / 65536.0),
                        Qt::LeftButton, press ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
    return true;
}

class X11EventTap;

// The process's own second connection to the X server, for the keyboard grab, read on
// the main thread as its socket becomes readable. Opened once the app is up (or by the
// first tap that grabs the keyboard) and kept while the application lives, so that a
// lock grabs at once.
class KeyboardConnection final : public QObject {
public:
    // Nothing when a second connection to Qt's display cannot be made.
    static KeyboardConnection* of(xcb_window_t root) {
        static QPointer<KeyboardConnection> shared;
        if (shared && !xcb_connection_has_error(shared->connection()))
            return shared;
        // A broken connection is replaced only once no tap uses it any longer.
        if (shared && !shared->taps_.empty())
            return nullptr;
        delete shared.data();
        // DISPLAY names the server Qt connected to; a root of another number would mean
        // it does not.
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection) || Xcb::rootWindow(connection) != root) {
            xcb_disconnect(connection);
            return nullptr;
        }
        shared = new KeyboardConnection(connection);
        return shared;
    }

    ~KeyboardConnection() override {
        notifier_.reset();
        xcb_disconnect(connection_);
    }

    xcb_connection_t* connection() const { return connection_; }

    void listen(X11EventTap* tap) {
        taps_.push_back(tap);
        ++generation_;
    }
    void forget(X11EventTap* tap) {
        std::erase(taps_, tap);
        ++generation_;
    }

    // Waiting for a reply reads whatever events came before it into xcb's queue, where
    // the socket no longer tells of them: read them on the next turn of the event loop.
    void drainSoon() {
        if (drainPosted_)
            return;
        drainPosted_ = true;
        QMetaObject::invokeMethod(this, [this] { drain(); }, Qt::QueuedConnection);
    }

private:
    explicit KeyboardConnection(xcb_connection_t* connection)
        : QObject(QCoreApplication::instance()), connection_(connection),
          notifier_(std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection),
                                                      QSocketNotifier::Read)) {
        connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { drain(); });
        resume_.setSingleShot(true);
        resume_.setTimerType(Qt::PreciseTimer);
        connect(&resume_, &QTimer::timeout, this, [this] {
            if (!xcb_connection_has_error(connection_))
                notifier_->setEnabled(true);
            drain();
        });
    }

    void drain();

    xcb_connection_t* const connection_;
    std::unique_ptr<QSocketNotifier> notifier_;
    // Newest last; a key goes to the newest tap that takes it.
    std::vector<X11EventTap*> taps_;
    int generation_ = 0;
    bool drainPosted_ = false;
    std::chrono::steady_clock::time_point lastRead_;
    // Brings the notifier back after a pause in a burst.
    QTimer resume_;
};

class X11EventTap final : public QObject, public QAbstractNativeEventFilter, public EventTap {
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
        KeyboardConnection* keyboard =
            (mask & keyboardMask) ? KeyboardConnection::of(display->root) : nullptr;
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
    bool handle(const xcb_generic_event_t* event) {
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
        TappedEvent tapped;
        if (!translate(event, tapped) || !(mask_ & maskBit(tapped.type)))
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
                && postEmulatedButton(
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
    X11EventTap(xcb_connection_t* connection, KeyboardConnection* keyboard, xcb_window_t root,
                std::uint64_t mask, Callback callback)
        : connection_(connection), keys_(keyboard ? keyboard->connection() : connection),
          keyboard_(keyboard), root_(root), mask_(mask), callback_(std::move(callback)),
          grabsKeyboard_(mask & keyboardMask), grabsPointer_(mask & pointerMask),
          xinputOpcode_(xinputOpcode(connection)) {
        if (!holders().keyKinds)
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
        loadKeyKinds(keys_);
        keysRead();
    }

    TappedEvent keyEvent(const xcb_key_press_event_t* key, bool press) const {
        const QPointF at = fromRootPixels(key->root_x, key->root_y);
        switch ((*holders().keyKinds)[key->detail]) {
        case KeyKind::modifier:
            return {flagsChanged, at, {}};
        case KeyKind::media:
            return {systemDefined, at, auxControlButtons};
        case KeyKind::ordinary:
            break;
        }
        return {press ? keyDown : keyUp, at, {}};
    }

    // Core events come for the root window (and the keyboard); Qt's own windows take their
    // pointer events through XInput 2, so those arrive as generic events.
    bool translate(const xcb_generic_event_t* event, TappedEvent& out) {
        switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS:
            out = keyEvent(reinterpret_cast<const xcb_key_press_event_t*>(event), true);
            return true;
        case XCB_KEY_RELEASE:
            out = keyEvent(reinterpret_cast<const xcb_key_press_event_t*>(event), false);
            return true;
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            const auto* button = reinterpret_cast<const xcb_button_press_event_t*>(event);
            const bool press = (event->response_type & 0x7f) == XCB_BUTTON_PRESS;
            out = {buttonType(button->detail, press), fromRootPixels(button->root_x, button->root_y),
                   {}};
            return true;
        }
        case XCB_MOTION_NOTIFY: {
            const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
            const std::uint16_t state = motion->state;
            out = {motionType(state & XCB_BUTTON_MASK_1, state & XCB_BUTTON_MASK_3,
                              state & (XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_4
                                       | XCB_BUTTON_MASK_5)),
                   fromRootPixels(motion->root_x, motion->root_y), {}};
            return true;
        }
        case XCB_MAPPING_NOTIFY:
            loadKeymap();
            return false;
        case XCB_GE_GENERIC:
            return translateXInput(reinterpret_cast<const xcb_ge_generic_event_t*>(event), out);
        default:
            return false;
        }
    }

    bool translateXInput(const xcb_ge_generic_event_t* event, TappedEvent& out) const {
        if (xinputOpcode_ == 0 || event->extension != xinputOpcode_)
            return false;
        const auto* device = reinterpret_cast<const xcb_input_button_press_event_t*>(event);
        const QPointF at = fromRootPixels(device->root_x / 65536.0, device->root_y / 65536.0);
        switch (event->event_type) {
        case XCB_INPUT_BUTTON_PRESS:
        case XCB_INPUT_BUTTON_RELEASE:
            out = {buttonType(device->detail, event->event_type == XCB_INPUT_BUTTON_PRESS), at,
                   {}};
            return true;
        case XCB_INPUT_MOTION: {
            // The mask of held buttons follows the fixed part of the event; bit n is button n.
            const auto* buttons = reinterpret_cast<const std::uint32_t*>(device + 1);
            const std::uint32_t held = device->buttons_len > 0 ? buttons[0] : 0;
            out = {motionType(held & (1u << 1), held & (1u << 3),
                              held & ((1u << 2) | (~0u << 4))),
                   at, {}};
            return true;
        }
        default:
            return false;
        }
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
    const QPointer<KeyboardConnection> keyboard_;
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

void KeyboardConnection::drain() {
    drainPosted_ = false;
    if (resume_.isActive())
        return;
    // More so soon after the last read is a burst: the socket waits until a frame has
    // passed since, and is read once then.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastRead_ < burstReadInterval) {
        notifier_->setEnabled(false);
        resume_.start(std::chrono::ceil<std::chrono::milliseconds>(burstReadInterval - (now - lastRead_)));
        return;
    }
    lastRead_ = now;
    // One read of the socket, then what it brought: the notifier tells when there is more.
    xcb_generic_event_t* event = xcb_poll_for_event(connection_);
    for (; event; event = xcb_poll_for_queued_event(connection_)) {
        // A tap may end another, or itself, while it judges the event: then the event has
        // been judged by whoever was left to judge it.
        const int generation = generation_;
        for (std::size_t i = taps_.size(); i-- > 0 && generation == generation_;) {
            if (taps_[i]->handle(event))
                break;
        }
        std::free(event);
    }
    // A broken connection reads as always ready: stop listening to it. Its grab is gone
    // with it, and the next tap opens a new one.
    if (xcb_connection_has_error(connection_))
        notifier_->setEnabled(false);
}

} // namespace

std::unique_ptr<EventTap> createSystemEventTap(std::uint64_t mask, EventTap::Callback callback) {
    return X11EventTap::create(mask, std::move(callback));
}

InputRefusal lastSystemEventTapRefusal() { return X11EventTap::lastRefusal(); }

void prepareSystemEventTap() {
    if (isWaylandSession())
        return;
    if (const std::optional<Xcb::Display> display = Xcb::display()) {
        xinputOpcode(display->connection);
        if (KeyboardConnection* keyboard = KeyboardConnection::of(display->root)) {
            useXkb(keyboard->connection());
            loadKeyKinds(keyboard->connection());
            keyboard->drainSoon();
        }
    }
}
