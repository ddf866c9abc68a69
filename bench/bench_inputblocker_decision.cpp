// The cost of one decision of the input blocker, per event type, through the tap's
// callback as the X11 tap calls it. Target: under 100 ns each.
#include "FakeEventTap.h"
#include "InputBlocker.h"

#include <QGuiApplication>

#include <chrono>
#include <cstdio>

namespace {

// One row of the table: mode is what the blocker is started in, while type, at and subtype make up
// the event passed to its callback. An empty subtype means the event carries none.
struct Case {
    const char* name;
    LockMode mode;
    std::uint32_t type;
    QPointF at;
    std::optional<std::int16_t> subtype;
};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv); // the blocker runs inside one in the app
    constexpr long iterations = 5'000'000;
    const QRectF hold(100, 100, 100, 40);
    const QRectF pass(300, 100, 100, 40);
    // The point (350, 120) lies inside the pass area, which spans x 300 to 400 and y 100 to 140.
    // (900, 600) and the default (0, 0) lie outside both rectangles, so no row exercises the hold
    // area.
    const Case cases[] = {
        {"key down (10), keyboard", LockMode::keyboard, 10, {}, {}},
        {"key up (11), keyboard", LockMode::keyboard, 11, {}, {}},
        {"modifier (12), keyboard", LockMode::keyboard, 12, {}, {}},
        {"media key (14/8), keyboard", LockMode::keyboard, 14, {}, 8},
        {"system-defined (14/1), keyboard", LockMode::keyboard, 14, {}, 1},
        {"system-defined (14/8), screen", LockMode::screen, 14, {}, 8},
        {"left down (1) on the pass area", LockMode::screen, 1, {350, 120}, {}},
        {"left down (1) elsewhere", LockMode::screen, 1, {900, 600}, {}},
        {"left up (2) elsewhere, no hold", LockMode::screen, 2, {900, 600}, {}},
        {"right down (3)", LockMode::screen, 3, {900, 600}, {}},
        {"left drag (6)", LockMode::screen, 6, {900, 600}, {}},
        {"wheel (22)", LockMode::screen, 22, {900, 600}, {}},
        {"other down (25)", LockMode::screen, 25, {900, 600}, {}},
        {"gesture (29)", LockMode::screen, 29, {900, 600}, {}},
    };

    std::printf("%-34s %10s\n", "event", "ns/decision");
    int swallowed = 0;
    double worst = 0;
    for (const Case& c : cases) {
        // A new tap and blocker for each row keep state left by one event type out of the next
        // measurement.
        FakeEventTaps taps;
        InputBlocker blocker(taps.factory());
        long keys = 0;
        blocker.onBlockedKey = [&keys] { ++keys; };
        blocker.onHold = [](bool) {};
        blocker.start(c.mode);
        blocker.holdRect = hold;
        blocker.passThroughRects = {pass};
        const EventTap::Callback& callback = taps.live()->callback;
        const TappedEvent event{c.type, c.at, c.subtype};

        const auto begin = std::chrono::steady_clock::now();
        // Adding up the verdicts gives every call a used result. 14 rows of 5,000,000 calls reach
        // at most 70,000,000, which fits an int.
        for (long i = 0; i < iterations; ++i)
            swallowed += callback(event) == EventTap::Verdict::swallow;
        const auto end = std::chrono::steady_clock::now();
        // The mean per call, loop overhead included: 0.25 s for the run would give 50 ns.
        const double ns = std::chrono::duration<double, std::nano>(end - begin).count()
                          / double(iterations);
        worst = std::max(worst, ns);
        std::printf("%-34s %10.1f\n", c.name, ns);
    }
    // Printing the sum's low bit keeps the verdicts observable, so the optimiser cannot drop them.
    // A missed target still exits with 0.
    std::printf("worst %.1f ns (target < 100 ns): %s   [%d]\n", worst,
                worst < 100 ? "met" : "MISSED", swallowed & 1);
    return 0;
}
