#include "StackingGuard.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

#include "Xcb.h"

#include <algorithm>

namespace {

using Xcb::own;

class X11StackingGuard final : public QObject, public StackingGuard, public QAbstractNativeEventFilter {
public:
    X11StackingGuard(xcb_connection_t* connection, xcb_window_t root, Windows windows)
        : connection_(connection), root_(root), windows_(std::move(windows)) {
        // Selecting substructure events on the root is how any client hears of other
        // clients' top-level windows being mapped or restacked. The root's event mask is
        // kept per client, so ours is widened and given back as it was.
        auto attributes = own(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, root_), nullptr));
        previousMask_ = attributes ? attributes->your_event_mask : 0;
        const std::uint32_t mask = previousMask_ | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~X11StackingGuard() override {
        if (!QCoreApplication::instance())
            return;
        QCoreApplication::instance()->removeNativeEventFilter(this);
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &previousMask_);
        xcb_flush(connection_);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        xcb_window_t window = XCB_WINDOW_NONE;
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (map->event == root_)
                window = map->window;
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (configure->event == root_)
                window = configure->window;
            break;
        }
        default:
            break;
        }
        // Our own restacking reports back here too; it must not start another round.
        if (window != XCB_WINDOW_NONE && !isOurs(window))
            scheduleCheck();
        return false;
    }

private:
    bool isOurs(xcb_window_t window) const {
        const std::vector<quintptr> ours = windows_();
        return std::find(ours.begin(), ours.end(), quintptr(window)) != ours.end();
    }

    // A burst of events (a menu mapping its submenus) is answered with one look.
    void scheduleCheck() {
        if (checkPending_)
            return;
        checkPending_ = true;
        QTimer::singleShot(0, this, [this] {
            checkPending_ = false;
            restackIfCovered();
        });
    }

    void restackIfCovered() {
        const std::vector<quintptr> ours = windows_();
        if (ours.empty())
            return;
        auto tree = own(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
        if (!tree)
            return;
        // Children come bottom to top. Ours are on top when nothing else sits above the
        // lowest of them and they stand in the wanted order.
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        std::vector<quintptr> top;
        for (int i = count - 1; i >= 0 && top.size() < ours.size(); --i)
            top.insert(top.begin(), quintptr(children[i]));
        if (top == ours)
            return;
        for (const quintptr window : ours) {
            const std::uint32_t above = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(connection_, xcb_window_t(window), XCB_CONFIG_WINDOW_STACK_MODE,
                                 &above);
        }
        xcb_flush(connection_);
    }

    xcb_connection_t* const connection_;
    const xcb_window_t root_;
    const Windows windows_;
    std::uint32_t previousMask_ = 0;
    bool checkPending_ = false;
};

} // namespace

std::unique_ptr<StackingGuard> createStackingGuard(StackingGuard::Windows windows) {
    const std::optional<Xcb::Display> display = Xcb::display();
    if (!display)
        return nullptr;
    return std::make_unique<X11StackingGuard>(display->connection, display->root, std::move(windows));
}
