#pragma once

// One orbit drag of the orbit benchmark, watched from outside: a hand on a thread of its own
// moves the pointer through the X server while this thread reads the 3D view back from the
// screen and notes when what it shows changes.

#include "XPointer.h"
#include "XScreen.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace OrbitDrag {

using XScreen::Clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// The pixels read back around the press point, the view's middle.
inline constexpr int side = 320;
inline constexpr auto step = std::chrono::milliseconds(10);
inline constexpr int steps = 300;
inline constexpr int pointsPerStep = 2;
// Longer than any turntable's window for a throw.
inline constexpr auto rest = std::chrono::milliseconds(150);
// The pointer rests over the view this long before it presses.
inline constexpr auto hover = std::chrono::milliseconds(200);
inline constexpr auto readEvery = std::chrono::milliseconds(5);
// What the view shows has settled once it stayed the same this long.
inline constexpr auto quiet = std::chrono::milliseconds(2000);

struct Point
{
    int x = 0;
    int y = 0;
};

struct Seen
{
    // Reads that differed from the one before while the button was down.
    double frames = 0;
    // The longest time without a new frame while the button was down, the press to the first
    // frame and the last to the release included.
    double longestGapMs = 0;
    // From the release to the last change.
    double afterReleaseMs = 0;
    // A frame from the middle of the drag, and the view once it settled.
    XScreen::Frame middle;
    XScreen::Frame last;
};

// Presses at `middle` (window pixels), moves right for 3 s and lets go: at rest after a pause,
// or while still moving when `throwing`. `who` names the program in a failure.
inline Seen drag(XScreen::Screen &screen, xcb_window_t window, Point middle, bool throwing,
    const std::string &who)
{
    const std::optional<XScreen::Area> placed = screen.geometry(window);
    BenchTiming::require(bool(placed), who + " closed its window before the drag");
    const Point origin {placed->left, placed->top};
    const XScreen::Area area {middle.x - side / 2, middle.y - side / 2, side, side};
    std::optional<XScreen::Frame> before = screen.grab(window, area);
    BenchTiming::require(bool(before), who + " closed its window before the drag");

    Clock::time_point pressed;
    Clock::time_point stopped;
    Clock::time_point released;
    std::atomic<bool> done = false;
    std::thread hand([&] {
        XPointer fingers(screen.name());
        fingers.moveTo(origin.x + middle.x, origin.y + middle.y);
        std::this_thread::sleep_for(hover);
        pressed = Clock::now();
        fingers.press();
        for (int i = 1; i <= steps; ++i) {
            std::this_thread::sleep_until(pressed + step * i);
            fingers.moveTo(origin.x + middle.x + i * pointsPerStep, origin.y + middle.y);
        }
        stopped = Clock::now();
        if (!throwing)
            std::this_thread::sleep_for(rest);
        fingers.release();
        released = Clock::now();
        done = true;
    });

    std::vector<Clock::time_point> changes;
    const Clock::time_point begun = Clock::now();
    Clock::time_point lastChange = begun;
    Seen seen;
    std::optional<Clock::time_point> seenDone;
    for (;;) {
        const std::optional<XScreen::Frame> now = screen.grab(window, area);
        BenchTiming::require(bool(now), who + " closed its window during the drag");
        const Clock::time_point at = Clock::now();
        if (now->pixels != before->pixels) {
            changes.push_back(at);
            lastChange = at;
            before = now;
            if (seen.middle.pixels.empty() && at - begun >= step * (steps / 2))
                seen.middle = *now;
        }
        if (!seenDone && done)
            seenDone = at;
        if (seenDone && at - *seenDone >= quiet && at - lastChange >= quiet)
            break;
        std::this_thread::sleep_for(readEvery);
    }
    hand.join();

    seen.last = *before;
    // The gaps are those while the pointer moves: at rest there is nothing new to show.
    Clock::time_point previous = pressed;
    for (const Clock::time_point change : changes) {
        if (change < pressed)
            continue;
        if (change > released) {
            seen.afterReleaseMs = Milliseconds(change - released).count();
            continue;
        }
        ++seen.frames;
        if (change <= stopped)
            seen.longestGapMs
                = std::max(seen.longestGapMs, Milliseconds(change - previous).count());
        previous = std::min(change, stopped);
    }
    seen.longestGapMs = std::max(seen.longestGapMs, Milliseconds(stopped - previous).count());
    BenchTiming::require(seen.frames > 0,
        who + "'s view showed nothing new while dragged: it is not where the benchmark looks");
    return seen;
}

} // namespace OrbitDrag
