#pragma once

// The ways input goes in, one for each kind of compositor: KWin's fake input
// (FakeInputInjector.cpp), wlroots' virtual pointer with wtype for keys
// (WlrootsInjector.cpp), and mutter's remote-desktop session on the session bus
// (MutterInjector.cpp).

#include "Session.h"
#include "UsKeyboard.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class Injector {
public:
    virtual ~Injector() = default;
    virtual bool chord(const Chord& chord) = 0;
    virtual bool type(const std::u32string& text, const UsKeyboard& keyboard) = 0;
    virtual bool move(int x, int y) = 0;
    virtual bool button(std::uint32_t code, bool pressed) = 0;
    virtual bool scrollStep(int direction) = 0;
    // The one finger: down or moved to x,y, lifted, or its touch cancelled.
    enum class Touch { down, move, up, cancel };
    virtual bool touch(Touch, int /*x*/, int /*y*/) {
        std::fprintf(stderr, "wlinject: only KWin takes a touchscreen from wlinject\n");
        return false;
    }
    // Makes sure an input device stays in the seat while this process lives.
    virtual void keepDevice() = 0;
};

// The pause between keys when typing, between a press and its release, and between
// actions (--delay).
extern int pauseMs;
void pause(int milliseconds);
// Now, in milliseconds, as events are stamped.
std::uint32_t nowMs();
constexpr int wheelStep = 15; // what one notch of a mouse wheel reports, in pixels

std::unique_ptr<Injector> makeFakeInputInjector(Session& session);
std::unique_ptr<Injector> makeWlrootsInjector(Session& session);
// Whether mutter's remote-desktop interface is on the session bus.
bool mutterOffersRemoteDesktop();
// The injector once mutter has started its remote-desktop session; nothing, with the
// reason on standard error, when mutter refuses.
std::unique_ptr<Injector> startMutterInjector(Session& session);
