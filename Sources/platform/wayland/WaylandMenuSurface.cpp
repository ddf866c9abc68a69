// A menu of the app's own on a Wayland compositor, at the pointer. Qt opens a popup there
// only beside a window of the app's that had input, and only relative to it; the tray
// icon's menu has neither, so Qt makes it a window of its own, which the compositor puts
// in the middle of the screen or tiles.
//
// Here the real menu widget, never shown as a window of its own, is drawn into a
// subsurface of an overlay layer-shell surface on a connection of our own, and the
// pointer and the keys are handed to it. The compositor tells a client where the pointer
// is only over that client's own surfaces, and a tray host's guess of the click position
// is not exact (swaybar mirrors it inside the bar), so the overlay is clear and covers
// every output: where the pointer enters it is where the menu opens, and a click on it
// beside the menu closes the menu, as a click beside a popup does.
#include "WaylandMenuSurface.h"

#include "LayerSurface.h"
#include "ShmBuffer.h"
#include "WaylandConnection.h"
#include "WaylandOutput.h"
#include "WidgetSubsurface.h"

#include "viewporter-client-protocol.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <linux/input-event-codes.h>
#include <sys/mman.h>

#include <algorithm>
#include <list>
#include <memory>
#include <optional>

namespace {

// How long the overlay waits for the pointer to come over it. A compositor that says
// nothing until the pointer moves would otherwise leave a clear overlay up that takes the
// next click.
constexpr int pointerPatience = 1000; // milliseconds

// Where a menu of `size` opened at `at` goes on `screen`, as Qt places a menu opened at the
// pointer: below and to the right of it, moved left to fit, and above the pointer where
// there is no room below (a panel at the bottom).
QRect menuFrame(QPoint at, QSize size, const QRect& screen) {
    QPoint pos = at;
    if (pos.x() + size.width() > screen.x() + screen.width())
        pos.setX(screen.x() + screen.width() - size.width());
    pos.setX(std::max(pos.x(), screen.x()));
    if (pos.y() + size.height() > screen.y() + screen.height())
        pos.setY(at.y() - size.height());
    pos.setY(std::max(pos.y(), screen.y()));
    return {pos, size};
}

// Qt's name for a key: the keys a menu acts on, and the printable ones its shortcuts use.
int qtKey(xkb_keysym_t sym) {
    switch (sym) {
    case XKB_KEY_Escape: return Qt::Key_Escape;
    case XKB_KEY_Return: return Qt::Key_Return;
    case XKB_KEY_KP_Enter: return Qt::Key_Enter;
    case XKB_KEY_Up: case XKB_KEY_KP_Up: return Qt::Key_Up;
    case XKB_KEY_Down: case XKB_KEY_KP_Down: return Qt::Key_Down;
    case XKB_KEY_Left: case XKB_KEY_KP_Left: return Qt::Key_Left;
    case XKB_KEY_Right: case XKB_KEY_KP_Right: return Qt::Key_Right;
    case XKB_KEY_Home: case XKB_KEY_KP_Home: return Qt::Key_Home;
    case XKB_KEY_End: case XKB_KEY_KP_End: return Qt::Key_End;
    case XKB_KEY_Page_Up: return Qt::Key_PageUp;
    case XKB_KEY_Page_Down: return Qt::Key_PageDown;
    case XKB_KEY_Tab: return Qt::Key_Tab;
    case XKB_KEY_ISO_Left_Tab: return Qt::Key_Backtab;
    default: break;
    }
    // Latin-1 keysyms are their characters; Qt names a letter's key by its capital.
    if (sym >= 0x20 && sym <= 0xff)
        return QChar(char16_t(sym)).toUpper().unicode();
    return 0;
}

// An output and the clear overlay over it.
struct Output : WaylandOutput {
    using WaylandOutput::WaylandOutput;
    wl_surface* surface = nullptr;
    std::unique_ptr<LayerSurface> layer;
    wp_viewport* viewport = nullptr;
};

class WaylandMenuSurface final : public QObject,
                                 public WaylandConnection::Listener,
                                 public WaylandSeat::Listener {
public:
    // Lives as a child of `menu`, and no longer than the menu shows.
    explicit WaylandMenuSurface(QMenu& menu) : QObject(&menu), menu_(&menu) {}
    ~WaylandMenuSurface() override { release(); }

    // Connects and looks at what the compositor offers; false when it has no layer shell.
    bool connect() {
        connection_ = std::make_unique<WaylandConnection>(*this, *this);
        return connection_->open() && connection_->hasEssentials() && connection_->layerShell()
               && !outputs_.empty();
    }

    // Puts the overlay up; the menu shows once the pointer is found on it.
    void open() {
        // Laid out and kept up to date as a menu, but drawn only here.
        menuView_ = std::make_unique<WidgetSubsurface>(*connection_);
        menuView_->setWidget(menu_);
        menu_->installEventFilter(this);
        for (Output& output : outputs_)
            makeOverlay(output);
        wl_display_flush(display());
        notifier_ = connection_->readFromEventLoop(this, [this] { readEvents(); }, [this] {
            if (display() && notifier_ && notifier_->isEnabled()) {
                wl_display_dispatch_pending(display());
                wl_display_flush(display());
            }
        });
        QTimer::singleShot(pointerPatience, this, [this] {
            if (!menuOn_)
                giveUp();
        });
    }

private:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == menu_ && event->type() == QEvent::Hide)
            closed();
        return false;
    }

    // Null before the connection is open and once it is closed.
    wl_display* display() const { return connection_ ? connection_->display() : nullptr; }

    void readEvents() {
        if (!display() || !notifier_)
            return;
        if (wl_display_dispatch(display()) < 0) {
            giveUp();
            return;
        }
        if (display())
            wl_display_flush(display());
    }

    // The menu hid (an item chosen, Escape, a click beside it): the overlay goes at once,
    // so that whatever the item starts finds the keyboard free, and the connection with
    // this object, outside the compositor's event handling that may have hidden it.
    void closed() {
        destroySurfaces();
        if (notifier_)
            notifier_->setEnabled(false);
        deleteLater();
    }

    // Nothing to show after all: the overlay goes, and the menu is closed unseen.
    void giveUp() {
        closed();
        if (menu_)
            menu_->close();
    }

    void makeOverlay(Output& output) {
        output.surface = wl_compositor_create_surface(connection_->compositor());
        output.layer = std::make_unique<LayerSurface>(connection_->layerShell(), output.surface,
                                                      output.output(), "tidymote-menu");
        output.layer->onConfigure = [this, &output](QSize size) { configure(output, size); };
        output.layer->onClosed = [this] { giveUp(); };
        // Over the panels too, since the click that closes the menu may land on the tray
        // icon; and the keys go to the menu while it is open, as they go to a popup.
        output.layer->coverOutput();
        if (connection_->viewporter())
            output.viewport = wp_viewporter_get_viewport(connection_->viewporter(), output.surface);
        wl_surface_commit(output.surface);
    }

    void configure(Output& output, QSize size) {
        if (size.isEmpty())
            size = output.frame().size();
        if (attachColor(connection_->shm(), output.surface, output.viewport, size, Qt::transparent))
            wl_surface_commit(output.surface);
    }

    // Opens the menu at `at`, global coordinates on `output`, where the pointer came in.
    void showMenu(Output& output, QPoint at) {
        menu_->ensurePolished();
        const QRect frame = menuFrame(at, menu_->sizeHint(), output.frame());
        menu_->popup(frame.topLeft());
        // A menu with nothing to show does not open.
        if (!menu_->isVisible()) {
            giveUp();
            return;
        }
        frame_ = menu_->geometry();
        menuOn_ = &output;
        menuView_->place(output.surface, frame_.topLeft() - output.frame().topLeft(), output.scale());
    }

    // Where the menu is drawn; null until it shows and once it has gone.
    wl_surface* menuSurface() const { return menuView_ ? menuView_->surface() : nullptr; }

    Output* outputOf(wl_surface* surface) {
        for (Output& output : outputs_)
            if (surface && output.surface == surface)
                return &output;
        return nullptr;
    }

    // Where a pointer event on `surface` at `local` is, in global coordinates.
    std::optional<QPointF> globalAt(wl_surface* surface, QPointF local) {
        if (surface && surface == menuSurface())
            return QPointF(frame_.topLeft()) + local;
        if (const Output* output = outputOf(surface))
            return QPointF(output->frame().topLeft()) + local;
        return std::nullopt;
    }

    // Hands the pointer to the menu wherever it is, as a popup's grab would: QMenu closes
    // itself on a press outside its rectangle.
    void sendMouse(QEvent::Type type, Qt::MouseButton button) {
        if (!menuOn_ || !pointer_ || !menu_)
            return;
        const QPointF local = *pointer_ - QPointF(frame_.topLeft());
        QMouseEvent event(type, local, *pointer_, button, buttons_, Qt::NoModifier);
        QCoreApplication::sendEvent(menu_, &event);
    }

    void destroySurfaces() {
        menuView_.reset();
        menuOn_ = nullptr;
        pointerFocus_ = nullptr;
        for (Output& output : outputs_) {
            if (output.viewport)
                wp_viewport_destroy(output.viewport);
            output.layer.reset();
            if (output.surface)
                wl_surface_destroy(output.surface);
            output.viewport = nullptr;
            output.surface = nullptr;
        }
        if (display())
            wl_display_flush(display());
    }

    void release() {
        if (!display())
            return;
        delete notifier_;
        notifier_ = nullptr;
        destroySurfaces();
        outputs_.clear();
        connection_.reset();
        if (keyState_)
            xkb_state_unref(keyState_);
        if (keymap_)
            xkb_keymap_unref(keymap_);
        if (xkb_)
            xkb_context_unref(xkb_);
        keyState_ = nullptr;
        keymap_ = nullptr;
        xkb_ = nullptr;
    }

    // What the registry says, beside what WaylandConnection binds itself.
    void outputAdded(const WaylandConnection::Global& global) override {
        outputs_.emplace_back(global.registry, global.name, global.version,
                              connection_->outputLayout());
    }
    void globalRemoved(std::uint32_t name) override {
        // The menu's output, or one the overlay covers, went: the menu closes, as a popup
        // does when its screen goes.
        const bool covered = std::any_of(outputs_.begin(), outputs_.end(),
                                         [&](const Output& known) { return known.name() == name; });
        if (covered)
            giveUp();
    }
    void outputLayoutAdded() override {
        for (Output& output : outputs_)
            output.describe(connection_->outputLayout());
    }

    // What the keyboard and the pointer say.
    void keymap(std::uint32_t format, int fd, std::uint32_t size) override {
        if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1)
            return;
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text == MAP_FAILED)
            return;
        if (!xkb_)
            xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        xkb_keymap* keymap = xkb_ ? xkb_keymap_new_from_string(xkb_, static_cast<const char*>(text),
                                                               XKB_KEYMAP_FORMAT_TEXT_V1,
                                                               XKB_KEYMAP_COMPILE_NO_FLAGS)
                                  : nullptr;
        munmap(text, size);
        if (!keymap)
            return;
        if (keyState_)
            xkb_state_unref(keyState_);
        if (keymap_)
            xkb_keymap_unref(keymap_);
        keymap_ = keymap;
        keyState_ = xkb_state_new(keymap);
    }
    void modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                   std::uint32_t group) override {
        if (keyState_)
            xkb_state_update_mask(keyState_, depressed, latched, locked, 0, 0, group);
    }
    void key(std::uint32_t code, bool down) override {
        if (!down || !keyState_ || !menuOn_ || !menu_)
            return;
        // Wayland's key codes are evdev's; XKB's are 8 higher.
        const xkb_keycode_t keycode = code + 8;
        const xkb_keysym_t sym = xkb_state_key_get_one_sym(keyState_, keycode);
        const int qtCode = qtKey(sym);
        if (qtCode == 0)
            return;
        char text[16] = {};
        xkb_state_key_get_utf8(keyState_, keycode, text, sizeof text);
        Qt::KeyboardModifiers modifiers;
        const auto active = [this](const char* name) {
            return xkb_state_mod_name_is_active(keyState_, name, XKB_STATE_MODS_EFFECTIVE) > 0;
        };
        if (active(XKB_MOD_NAME_CTRL))
            modifiers |= Qt::ControlModifier;
        if (active(XKB_MOD_NAME_SHIFT))
            modifiers |= Qt::ShiftModifier;
        if (active(XKB_MOD_NAME_ALT))
            modifiers |= Qt::AltModifier;
        if (active(XKB_MOD_NAME_LOGO))
            modifiers |= Qt::MetaModifier;
        QKeyEvent event(QEvent::KeyPress, qtCode, modifiers, QString::fromUtf8(text));
        QCoreApplication::sendEvent(menu_, &event);
    }

    void pointerEntered(wl_surface* surface, QPointF at, std::uint32_t) override {
        pointerFocus_ = surface;
        pointer_ = globalAt(surface, at);
        if (!pointer_)
            return;
        if (!menuOn_) {
            if (Output* output = outputOf(surface))
                showMenu(*output, pointer_->toPoint());
            return;
        }
        sendMouse(QEvent::MouseMove, Qt::NoButton);
    }
    void pointerLeft(wl_surface* surface) override {
        pointerFocus_ = nullptr;
        // Off the menu: its highlighted item goes, as when the pointer leaves a popup.
        if (surface && surface == menuSurface() && menu_) {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(menu_, &leave);
        }
    }
    void pointerMoved(QPointF at) override {
        if (auto global = globalAt(pointerFocus_, at)) {
            pointer_ = global;
            sendMouse(QEvent::MouseMove, Qt::NoButton);
        }
    }
    void pointerButton(std::uint32_t code, bool down) override {
        const Qt::MouseButton button = code == BTN_LEFT    ? Qt::LeftButton
                                       : code == BTN_RIGHT ? Qt::RightButton
                                       : code == BTN_MIDDLE ? Qt::MiddleButton
                                                            : Qt::NoButton;
        if (button == Qt::NoButton)
            return;
        if (down)
            buttons_ |= button;
        else
            buttons_ &= ~button;
        sendMouse(down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, button);
    }

    QPointer<QMenu> menu_;
    std::unique_ptr<WaylandConnection> connection_;
    QSocketNotifier* notifier_ = nullptr;
    // A list: the protocol callbacks hold on to each output's address.
    std::list<Output> outputs_;

    xkb_context* xkb_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* keyState_ = nullptr;

    // The menu's place in global coordinates, and the output whose overlay holds it.
    QRect frame_;
    Output* menuOn_ = nullptr;
    std::unique_ptr<WidgetSubsurface> menuView_;

    wl_surface* pointerFocus_ = nullptr;
    std::optional<QPointF> pointer_;
    Qt::MouseButtons buttons_;
};

} // namespace

bool popUpOnLayerShell(QMenu& menu) {
    auto* surface = new WaylandMenuSurface(menu);
    if (!surface->connect()) {
        delete surface;
        return false;
    }
    surface->open();
    return true;
}
