#pragma once

#include <functional>
#include <memory>
#include <string_view>

// Keeps the session from acting on its own while a lock runs: the login manager from
// suspending or shutting down on the power, sleep and hibernate keys (which it reads
// itself, past any keyboard grab), and the desktop from going idle and blanking or locking
// the screen under the card.
//
// Everything is asked for asynchronously, the bus connections included, and given up after
// two seconds, so a slow or silent bus never delays a lock. A service that is missing,
// refuses or does not answer is no error: the lock runs without that inhibitor, and
// `report` hears why.
//
// One per lock: asks when it is made and gives everything back when it is destroyed; an
// answer that arrives later is given back as soon as it comes. A process that dies leaves
// nothing behind either: the login manager sees the inhibitor's descriptor close, and the
// desktop sees the bus connection go.
class SessionInhibitor {
public:
    // `report` is called once for each inhibitor that could not be had, with the reason;
    // it may be called after this object is gone (not for the login manager's, whose
    // request ends with this object).
    explicit SessionInhibitor(std::function<void(std::string_view why)> report);
    ~SessionInhibitor();
    SessionInhibitor(const SessionInhibitor&) = delete;
    SessionInhibitor& operator=(const SessionInhibitor&) = delete;

    // What the login manager is asked to hold off, and as whom.
    static constexpr std::string_view keys = "handle-power-key:handle-suspend-key:handle-hibernate-key";
    static constexpr std::string_view who = "Tidymote";
    static constexpr std::string_view why = "Cleaning the keyboard";

private:
    // Shared with the answers still on their way.
    struct Held;
    class KeysRequest;
    void holdKeys();
    // The portal first, where there is one; the screen saver interface otherwise.
    static void holdIdle(const std::shared_ptr<Held>& held);

    std::shared_ptr<Held> held_;
    std::unique_ptr<KeysRequest> keysRequest_;
};
