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

#include "WlrLayerShell.h"
#include "viewporter-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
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
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <list>
#include <optional>

namespace {

// How long the overlay waits for the pointer to come over it. A compositor that says
// nothing until the pointer moves would otherwise leave a clear overlay up that takes the
// next click.
constexpr int pointerPatience = 1000; // milliseconds
// The menu is drawn at most this often: a burst of pointer motion must not keep the event
// loop from answering the compositor.
constexpr int renderInterval = 16;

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

class WaylandMenuSurface;

struct Output {
    WaylandMenuSurface* owner = nullptr;
    std::uint32_t name = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* logical = nullptr;
    // Where the output sits in the compositor's layout, and its size, in logical pixels.
    QRect frame;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    wp_viewport* viewport = nullptr;
};

class WaylandMenuSurface final : public QObject {
public:
    // Lives as a child of `menu`, and no longer than the menu shows.
    explicit WaylandMenuSurface(QMenu& menu) : QObject(&menu), menu_(&menu) {}
    ~WaylandMenuSurface() override { release(); }

    // Connects and looks at what the compositor offers; false when it has no layer shell.
    bool connect() {
        display_ = wl_display_connect(nullptr);
        if (!display_)
            return false;
        registry_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registry_, &registryListener, this);
        // Globals first, then what the outputs say of themselves.
        for (int i = 0; i < 3; ++i)
            wl_display_roundtrip(display_);
        return compositor_ && subcompositor_ && shm_ && seat_ && layerShell_ && !outputs_.empty();
    }

    // Puts the overlay up; the menu shows once the pointer is found on it.
    void open() {
        // Laid out and kept up to date as a menu, but drawn only here.
        menu_->setAttribute(Qt::WA_DontShowOnScreen);
        menu_->installEventFilter(this);
        for (Output& output : outputs_)
            makeOverlay(output);
        wl_display_flush(display_);
        notifier_ = new QSocketNotifier(wl_display_get_fd(display_), QSocketNotifier::Read, this);
        QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
        // Requests made from anywhere (a render from a timer) leave before the loop sleeps.
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                         this, [this] {
                             if (display_ && notifier_ && notifier_->isEnabled()) {
                                 wl_display_dispatch_pending(display_);
                                 wl_display_flush(display_);
                             }
                         });
        QTimer::singleShot(pointerPatience, this, [this] {
            if (!menuOn_)
                giveUp();
        });
    }

private:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != menu_)
            return false;
        if (event->type() == QEvent::UpdateRequest)
            scheduleRender();
        else if (event->type() == QEvent::Hide)
            closed();
        return false;
    }

    void readEvents() {
        if (!display_ || !notifier_)
            return;
        if (wl_display_dispatch(display_) < 0) {
            giveUp();
            return;
        }
        if (display_)
            wl_display_flush(display_);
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
        output.surface = wl_compositor_create_surface(compositor_);
        output.layer = zwlr_layer_shell_v1_get_layer_surface(
            layerShell_, output.surface, output.output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY,
            "tidymote-menu");
        zwlr_layer_surface_v1_add_listener(output.layer, &layerListener, &output);
        zwlr_layer_surface_v1_set_anchor(output.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP
                                                           | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM
                                                           | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT
                                                           | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        // Over the panels too: the click that closes the menu may land on the tray icon.
        zwlr_layer_surface_v1_set_exclusive_zone(output.layer, -1);
        // The keys go to the menu while it is open, as they go to a popup.
        zwlr_layer_surface_v1_set_keyboard_interactivity(
            output.layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
        if (viewporter_)
            output.viewport = wp_viewporter_get_viewport(viewporter_, output.surface);
        wl_surface_commit(output.surface);
    }

    void configure(Output& output, std::uint32_t serial, int width, int height) {
        zwlr_layer_surface_v1_ack_configure(output.layer, serial);
        const QSize size = width > 0 && height > 0 ? QSize(width, height) : output.frame.size();
        // One clear pixel stretched over the output where the compositor can scale; a whole
        // output's worth otherwise.
        const QSize bufferSize = output.viewport ? QSize(1, 1) : size;
        wl_buffer* buffer = makeBuffer(bufferSize, [](QImage& image) { image.fill(Qt::transparent); });
        if (!buffer)
            return;
        if (output.viewport)
            wp_viewport_set_destination(output.viewport, size.width(), size.height());
        wl_surface_attach(output.surface, buffer, 0, 0);
        wl_surface_damage(output.surface, 0, 0, size.width(), size.height());
        wl_surface_commit(output.surface);
    }

    // Opens the menu at `at`, global coordinates on `output`, where the pointer came in.
    void showMenu(Output& output, QPoint at) {
        menu_->ensurePolished();
        const QRect frame = menuFrame(at, menu_->sizeHint(), output.frame);
        menu_->popup(frame.topLeft());
        // A menu with nothing to show does not open.
        if (!menu_->isVisible()) {
            giveUp();
            return;
        }
        frame_ = menu_->geometry();
        menuOn_ = &output;
        menuSurface_ = wl_compositor_create_surface(compositor_);
        menuSubsurface_ = wl_subcompositor_get_subsurface(subcompositor_, menuSurface_, output.surface);
        wl_subsurface_set_desync(menuSubsurface_);
        wl_subsurface_set_position(menuSubsurface_, frame_.x() - output.frame.x(),
                                   frame_.y() - output.frame.y());
        render();
    }

    // A buffer of `size` filled by `fill`, released by the compositor when done with it.
    wl_buffer* makeBuffer(QSize size, const std::function<void(QImage&)>& fill) {
        const int stride = size.width() * 4;
        const size_t bytes = size_t(stride) * size_t(size.height());
        const int fd = memfd_create("tidymote-menu", MFD_CLOEXEC);
        if (fd < 0)
            return nullptr;
        if (ftruncate(fd, off_t(bytes)) < 0) {
            ::close(fd);
            return nullptr;
        }
        void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (pixels == MAP_FAILED) {
            ::close(fd);
            return nullptr;
        }
        {
            QImage image(static_cast<uchar*>(pixels), size.width(), size.height(), stride,
                         QImage::Format_ARGB32_Premultiplied);
            fill(image);
        }
        munmap(pixels, bytes);
        wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, int(bytes));
        wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), stride,
                                                      WL_SHM_FORMAT_ARGB8888);
        wl_shm_pool_destroy(pool);
        ::close(fd);
        wl_buffer_add_listener(buffer, &bufferListener, nullptr);
        return buffer;
    }

    void scheduleRender() {
        if (renderPending_)
            return;
        renderPending_ = true;
        QTimer::singleShot(renderInterval, this, [this] {
            renderPending_ = false;
            render();
        });
    }

    void render() {
        if (!menu_ || !menuSurface_ || !menuOn_)
            return;
        const QSize size = menu_->size();
        wl_buffer* buffer = makeBuffer(size, [&](QImage& image) {
            image.fill(Qt::transparent);
            menu_->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        });
        if (!buffer)
            return;
        wl_surface_attach(menuSurface_, buffer, 0, 0);
        wl_surface_damage(menuSurface_, 0, 0, size.width(), size.height());
        wl_surface_commit(menuSurface_);
        // The subsurface's position is applied with its parent's next commit.
        wl_surface_commit(menuOn_->surface);
        wl_display_flush(display_);
    }

    Output* outputOf(wl_surface* surface) {
        for (Output& output : outputs_)
            if (surface && output.surface == surface)
                return &output;
        return nullptr;
    }

    // Where a pointer event on `surface` at `local` is, in global coordinates.
    std::optional<QPointF> globalAt(wl_surface* surface, QPointF local) {
        if (surface && surface == menuSurface_)
            return QPointF(frame_.topLeft()) + local;
        if (const Output* output = outputOf(surface))
            return QPointF(output->frame.topLeft()) + local;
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

    void pointerButton(std::uint32_t code, std::uint32_t state) {
        const Qt::MouseButton button = code == BTN_LEFT    ? Qt::LeftButton
                                       : code == BTN_RIGHT ? Qt::RightButton
                                       : code == BTN_MIDDLE ? Qt::MiddleButton
                                                            : Qt::NoButton;
        if (button == Qt::NoButton)
            return;
        const bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
        if (down)
            buttons_ |= button;
        else
            buttons_ &= ~button;
        sendMouse(down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, button);
    }

    void key(std::uint32_t code, std::uint32_t state) {
        if (state != WL_KEYBOARD_KEY_STATE_PRESSED || !keyState_ || !menuOn_ || !menu_)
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

    void destroySurfaces() {
        if (menuSubsurface_)
            wl_subsurface_destroy(menuSubsurface_);
        if (menuSurface_)
            wl_surface_destroy(menuSurface_);
        menuSubsurface_ = nullptr;
        menuSurface_ = nullptr;
        menuOn_ = nullptr;
        pointerFocus_ = nullptr;
        for (Output& output : outputs_) {
            if (output.viewport)
                wp_viewport_destroy(output.viewport);
            if (output.layer)
                zwlr_layer_surface_v1_destroy(output.layer);
            if (output.surface)
                wl_surface_destroy(output.surface);
            output.viewport = nullptr;
            output.layer = nullptr;
            output.surface = nullptr;
        }
        if (display_)
            wl_display_flush(display_);
    }

    void release() {
        if (!display_)
            return;
        delete notifier_;
        notifier_ = nullptr;
        destroySurfaces();
        for (Output& output : outputs_) {
            if (output.logical)
                zxdg_output_v1_destroy(output.logical);
            if (output.output)
                wl_output_destroy(output.output);
        }
        outputs_.clear();
        if (keyboard_)
            wl_keyboard_release(keyboard_);
        if (pointerDevice_)
            wl_pointer_release(pointerDevice_);
        keyboard_ = nullptr;
        pointerDevice_ = nullptr;
        // The globals are let go of on this side only: the connection closes next.
        for (void* global : {static_cast<void*>(seat_), static_cast<void*>(compositor_),
                             static_cast<void*>(subcompositor_), static_cast<void*>(shm_),
                             static_cast<void*>(layerShell_), static_cast<void*>(outputManager_),
                             static_cast<void*>(viewporter_), static_cast<void*>(registry_)}) {
            if (global)
                wl_proxy_destroy(static_cast<wl_proxy*>(global));
        }
        seat_ = nullptr;
        compositor_ = nullptr;
        subcompositor_ = nullptr;
        shm_ = nullptr;
        layerShell_ = nullptr;
        outputManager_ = nullptr;
        viewporter_ = nullptr;
        registry_ = nullptr;
        if (keyState_)
            xkb_state_unref(keyState_);
        if (keymap_)
            xkb_keymap_unref(keymap_);
        if (xkb_)
            xkb_context_unref(xkb_);
        keyState_ = nullptr;
        keymap_ = nullptr;
        xkb_ = nullptr;
        // Closing the connection drops everything else the compositor keeps for us.
        wl_display_disconnect(display_);
        display_ = nullptr;
    }

    // The C callbacks of the protocols, each handing over to the surface.
    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        auto* self = static_cast<WaylandMenuSurface*>(data);
        const auto bind = [&](const wl_interface* kind, std::uint32_t highest) {
            return wl_registry_bind(registry, name, kind, std::min(version, highest));
        };
        if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
            self->compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
        } else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0) {
            self->subcompositor_ = static_cast<wl_subcompositor*>(bind(&wl_subcompositor_interface, 1));
        } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
            self->shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
        } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->seat_) {
            self->seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
            wl_seat_add_listener(self->seat_, &seatListener, self);
        } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
            self->layerShell_ = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 4));
        } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
            self->outputManager_ = static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 2));
            for (Output& output : self->outputs_)
                self->describe(output);
        } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
            self->viewporter_ = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
        } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
            Output& output = self->outputs_.emplace_back();
            output.owner = self;
            output.name = name;
            output.output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
            wl_output_add_listener(output.output, &outputListener, &output);
            self->describe(output);
        }
    }

    // Where the output sits in the layout, as the compositor places it (the position in
    // wl_output's own geometry is not reliably the layout's).
    void describe(Output& output) {
        if (!outputManager_ || output.logical)
            return;
        output.logical = zxdg_output_manager_v1_get_xdg_output(outputManager_, output.output);
        zxdg_output_v1_add_listener(output.logical, &logicalListener, &output);
    }

    static void globalRemoved(void* data, wl_registry*, std::uint32_t name) {
        auto* self = static_cast<WaylandMenuSurface*>(data);
        for (const Output& output : self->outputs_) {
            // The menu's output, or one the overlay covers, went: the menu closes, as a
            // popup does when its screen goes.
            if (output.name == name) {
                self->giveUp();
                return;
            }
        }
    }

    static void outputGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t,
                               std::int32_t, std::int32_t, const char*, const char*, std::int32_t) {
        static_cast<Output*>(data)->frame.moveTopLeft(QPoint(x, y));
    }
    static void outputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width,
                           std::int32_t height, std::int32_t) {
        if (flags & WL_OUTPUT_MODE_CURRENT)
            static_cast<Output*>(data)->frame.setSize(QSize(width, height));
    }
    static void outputDone(void*, wl_output*) {}
    static void outputScale(void*, wl_output*, std::int32_t) {}
    static void logicalPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
        static_cast<Output*>(data)->frame.moveTopLeft(QPoint(x, y));
    }
    static void logicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
        static_cast<Output*>(data)->frame.setSize(QSize(width, height));
    }
    static void logicalDone(void*, zxdg_output_v1*) {}
    static void logicalName(void*, zxdg_output_v1*, const char*) {}
    static void logicalDescription(void*, zxdg_output_v1*, const char*) {}

    static void seatCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
        auto* self = static_cast<WaylandMenuSurface*>(data);
        if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !self->keyboard_) {
            self->keyboard_ = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(self->keyboard_, &keyboardListener, self);
        }
        if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !self->pointerDevice_) {
            self->pointerDevice_ = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(self->pointerDevice_, &pointerListener, self);
        }
    }
    static void seatName(void*, wl_seat*, const char*) {}

    static void keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
        auto* self = static_cast<WaylandMenuSurface*>(data);
        if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
            ::close(fd);
            return;
        }
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        ::close(fd);
        if (text == MAP_FAILED)
            return;
        if (!self->xkb_)
            self->xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        xkb_keymap* keymap = self->xkb_ ? xkb_keymap_new_from_string(self->xkb_, static_cast<const char*>(text),
                                                                     XKB_KEYMAP_FORMAT_TEXT_V1,
                                                                     XKB_KEYMAP_COMPILE_NO_FLAGS)
                                        : nullptr;
        munmap(text, size);
        if (!keymap)
            return;
        if (self->keyState_)
            xkb_state_unref(self->keyState_);
        if (self->keymap_)
            xkb_keymap_unref(self->keymap_);
        self->keymap_ = keymap;
        self->keyState_ = xkb_state_new(keymap);
    }
    static void keyboardEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
    static void keyboardLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
    static void keyboardKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                            std::uint32_t state) {
        static_cast<WaylandMenuSurface*>(data)->key(key, state);
    }
    static void modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                          std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
        auto* self = static_cast<WaylandMenuSurface*>(data);
        if (self->keyState_)
            xkb_state_update_mask(self->keyState_, depressed, latched, locked, 0, 0, group);
    }
    static void repeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

    static void pointerEnter(void* data, wl_pointer*, std::uint32_t, wl_surface* surface, wl_fixed_t x,
                             wl_fixed_t y) {
        auto* self = static_cast<WaylandMenuSurface*>(data);
        self->pointerFocus_ = surface;
        self->pointer_ = self->globalAt(surface, QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y)));
        if (!self->pointer_)
            return;
        if (!self->menuOn_) {
            if (Output* output = self->outputOf(surface))
                self->showMenu(*output, self->pointer_->toPoint());
            return;
        }
        self->sendMouse(QEvent::MouseMove, Qt::NoButton);
    }
    static void pointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
        auto* self = static_cast<WaylandMenuSurface*>(data);
        self->pointerFocus_ = nullptr;
        // Off the menu: its highlighted item goes, as when the pointer leaves a popup.
        if (surface && surface == self->menuSurface_ && self->menu_) {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(self->menu_, &leave);
        }
    }
    static void pointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
        auto* self = static_cast<WaylandMenuSurface*>(data);
        if (auto at = self->globalAt(self->pointerFocus_, QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y)))) {
            self->pointer_ = at;
            self->sendMouse(QEvent::MouseMove, Qt::NoButton);
        }
    }
    static void pointerButtonEvent(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
                                   std::uint32_t state) {
        static_cast<WaylandMenuSurface*>(data)->pointerButton(button, state);
    }
    static void pointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
    static void pointerFrame(void*, wl_pointer*) {}
    static void pointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
    static void pointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
    static void pointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

    static void layerConfigure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t width,
                               std::uint32_t height) {
        auto* output = static_cast<Output*>(data);
        output->owner->configure(*output, serial, int(width), int(height));
    }
    static void layerClosed(void* data, zwlr_layer_surface_v1*) {
        static_cast<Output*>(data)->owner->giveUp();
    }

    static void bufferRelease(void*, wl_buffer* buffer) { wl_buffer_destroy(buffer); }

    static constexpr wl_registry_listener registryListener{global, globalRemoved};
    static constexpr wl_output_listener outputListener{outputGeometry, outputMode, outputDone, outputScale,
                                                       nullptr, nullptr};
    static constexpr zxdg_output_v1_listener logicalListener{logicalPosition, logicalSize, logicalDone,
                                                             logicalName, logicalDescription};
    static constexpr wl_seat_listener seatListener{seatCapabilities, seatName};
    static constexpr wl_keyboard_listener keyboardListener{keymap, keyboardEnter, keyboardLeave,
                                                           keyboardKey, modifiers, repeatInfo};
    static constexpr wl_pointer_listener pointerListener{
        pointerEnter, pointerLeave, pointerMotion, pointerButtonEvent, pointerAxis, pointerFrame,
        pointerAxisSource, pointerAxisStop, pointerAxisDiscrete, nullptr};
    static constexpr zwlr_layer_surface_v1_listener layerListener{layerConfigure, layerClosed};
    static constexpr wl_buffer_listener bufferListener{bufferRelease};

    QPointer<QMenu> menu_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_subcompositor* subcompositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    wl_pointer* pointerDevice_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    zxdg_output_manager_v1* outputManager_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    // A list: the protocol callbacks hold on to each output's address.
    std::list<Output> outputs_;

    xkb_context* xkb_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* keyState_ = nullptr;

    // The menu's place in global coordinates, and the output whose overlay holds it.
    QRect frame_;
    Output* menuOn_ = nullptr;
    wl_surface* menuSurface_ = nullptr;
    wl_subsurface* menuSubsurface_ = nullptr;
    bool renderPending_ = false;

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
