#include "EventTap.h"

// The X11 grab lands in the next change; until then no tap can be created, so a lock
// reports that it could not block input instead of claiming a lock it does not hold.
std::unique_ptr<EventTap> createSystemEventTap(std::uint64_t, EventTap::Callback) {
    return nullptr;
}
