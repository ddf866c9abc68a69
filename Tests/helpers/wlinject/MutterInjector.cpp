#include "Injector.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>

#include <algorithm>
#include <cstdio>

namespace {

// mutter: a RemoteDesktop session on the session bus. Its virtual devices live as long as
// the session, and the session as long as this process stays on the bus. Keys are evdev
// codes, which mutter runs through its own keymap. The only absolute motion it takes is
// relative to a screen-cast stream, which needs PipeWire, so the pointer is placed by
// relative motion from a known corner.
class MutterInjector final : public Injector {
public:
    static constexpr const char* service = "org.gnome.Mutter.RemoteDesktop";

    static bool available() {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        return bus.isConnected()
               && bus.interface()->isServiceRegistered(QString::fromLatin1(service)).value();
    }

    explicit MutterInjector(Session& s) : s_(s) {}
    ~MutterInjector() override {
        if (!session_.isEmpty())
            call(QStringLiteral("Stop"), {});
    }

    // Opens and starts the session; false, with the reason on standard error, when mutter
    // refuses.
    bool start() {
        const QDBusMessage reply = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(QString::fromLatin1(service),
                                           QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                                           QString::fromLatin1(service),
                                           QStringLiteral("CreateSession")));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            std::fprintf(stderr, "wlinject: mutter gave no remote-desktop session: %s\n",
                         qPrintable(reply.errorMessage()));
            return false;
        }
        session_ = qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
        return call(QStringLiteral("Start"), {});
    }

    bool chord(const Chord& chord) override {
        for (const Modifier* m : chord.modifiers)
            if (!key(m->code, true))
                return false;
        if (!stroke(chord.key))
            return false;
        for (auto m = chord.modifiers.rbegin(); m != chord.modifiers.rend(); ++m)
            if (!key((*m)->code, false))
                return false;
        return true;
    }

    bool type(const std::u32string& text, const UsKeyboard& keyboard) override {
        for (const char32_t c : text) {
            if (!stroke(*keyboard.character(c)))
                return false;
            pause(pauseMs);
        }
        return true;
    }

    // mutter lets a relative move through when it ends on some output, and otherwise
    // clamps it to the output the pointer is on. So a long move up and left reaches only
    // the current output's corner; a short one from there steps onto the output beyond.
    // Done once per output, that finds the layout's top-left corner, from where one move
    // ending on an output lands exactly.
    bool move(int x, int y) override {
        const auto rects = s_.outputs.places();
        const auto on = [&](const OutputPlace& r) {
            return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
        };
        if (rects.empty() || std::none_of(rects.begin(), rects.end(), on)) {
            std::fprintf(stderr, "wlinject: %d,%d is on no output\n", x, y);
            return false;
        }
        constexpr double far = 1e6;
        constexpr double hop = 16; // well onto the next output, whatever its rounding
        for (std::size_t i = 0; i < rects.size(); ++i) {
            if (!motion(-far, -far) || !motion(-hop, 0) || !motion(0, -hop))
                return false;
        }
        if (!motion(-far, -far))
            return false;
        // The layout's top-left corner: the leftmost output's, with outputs in a row. Where
        // mutter lays its outputs out in device pixels (scaled by whole numbers), a step of
        // relative motion crosses as many of them as the output's scale.
        const OutputPlace& corner = rects.front();
        const double scale = std::max(1, corner.scale);
        return motion((x - corner.x) / scale, (y - corner.y) / scale);
    }

    // A button belongs to the session that pressed it, and mutter releases what a session
    // holds when the session ends, with this process. So that a press outlives the call,
    // as on the other compositors, buttons go through the process that holds the devices
    // while there is one (scripts/wayland-session runs one).
    bool button(std::uint32_t code, bool pressed) override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (holder_ || !bus.interface()->isServiceRegistered(holderName()).value())
            return ownButton(code, pressed);
        QDBusMessage message = QDBusMessage::createMethodCall(holderName(), holderPath(),
                                                              holderName(), QStringLiteral("Button"));
        message.setArguments({code, pressed});
        const QDBusMessage reply = bus.call(message);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            std::fprintf(stderr, "wlinject: the holding injector refused the button: %s\n",
                         qPrintable(reply.errorMessage()));
            return false;
        }
        return true;
    }

    bool scrollStep(int direction) override {
        return call(QStringLiteral("NotifyPointerAxisDiscrete"),
                    {0u /* vertical */, direction});
    }

    // A virtual device enters the seat with its first event. The holding process also
    // takes the other calls' buttons.
    void keepDevice() override {
        key(KEY_LEFTSHIFT, true);
        key(KEY_LEFTSHIFT, false);
        motion(0, 0);
        QDBusConnection bus = QDBusConnection::sessionBus();
        holder_ = std::make_unique<Holder>(*this);
        if (!bus.registerVirtualObject(holderPath(), holder_.get())
            || !bus.registerService(holderName()))
            std::fprintf(stderr, "wlinject: another injector holds the buttons\n");
    }

private:
    static QString holderName() { return QStringLiteral("io.tidymote.TestInjector"); }
    static QString holderPath() { return QStringLiteral("/io/tidymote/TestInjector"); }

    // Button(u code, b pressed), from the other calls.
    class Holder final : public QDBusVirtualObject {
    public:
        explicit Holder(MutterInjector& injector) : injector_(injector) {}
        QString introspect(const QString&) const override {
            return QStringLiteral("<interface name=\"io.tidymote.TestInjector\">"
                                  "<method name=\"Button\"><arg type=\"u\" direction=\"in\"/>"
                                  "<arg type=\"b\" direction=\"in\"/></method></interface>");
        }
        bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
            if (message.member() != QLatin1String("Button")
                || message.signature() != QLatin1String("ub"))
                return false;
            const QVariantList a = message.arguments();
            bus.send(injector_.ownButton(a[0].toUInt(), a[1].toBool())
                         ? message.createReply()
                         : message.createErrorReply(QDBusError::Failed,
                                                    QStringLiteral("mutter refused the button")));
            return true;
        }

    private:
        MutterInjector& injector_;
    };

    bool ownButton(std::uint32_t code, bool pressed) {
        return call(QStringLiteral("NotifyPointerButton"), {int(code), pressed});
    }
    // Waits for the answer: mutter queues each event before it answers, so events keep
    // the order of the calls, within this process and across processes run one after
    // another.
    bool call(const QString& method, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QString::fromLatin1(service), session_,
            QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), method);
        message.setArguments(arguments);
        const QDBusMessage reply = QDBusConnection::sessionBus().call(message);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            std::fprintf(stderr, "wlinject: mutter refused %s: %s\n", qPrintable(method),
                         qPrintable(reply.errorMessage()));
            return false;
        }
        return true;
    }
    bool key(std::uint32_t code, bool pressed) {
        return call(QStringLiteral("NotifyKeyboardKeycode"), {code, pressed});
    }
    bool stroke(const Stroke& s) {
        return (!s.shift || key(KEY_LEFTSHIFT, true)) && key(s.code, true) && key(s.code, false)
               && (!s.shift || key(KEY_LEFTSHIFT, false));
    }
    bool motion(double dx, double dy) {
        return call(QStringLiteral("NotifyPointerMotionRelative"), {dx, dy});
    }

    Session& s_;
    QString session_; // its object path
    std::unique_ptr<Holder> holder_;
};

} // namespace

bool mutterOffersRemoteDesktop() { return MutterInjector::available(); }

std::unique_ptr<Injector> startMutterInjector(Session& session) {
    auto mutter = std::make_unique<MutterInjector>(session);
    if (!mutter->start())
        return nullptr;
    return mutter;
}
