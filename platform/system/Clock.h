#pragma once

#include <cstdint>
#include <functional>

// The system's clocks: the wall clock for what a person or a peer reads (a message's Date), and a
// monotonic clock for intervals and deadlines, which no change of the date or the zone moves.
namespace platform::system {

// An instant as UTC, with the local zone's offset from UTC at that instant (east positive).
struct WallTime {
    std::int64_t utcMilliseconds = 0; // since 1970-01-01 00:00:00 UTC
    std::int32_t offsetSeconds = 0;   // local time = UTC + offset
};

WallTime WallClock();

// Puts another clock in place of the system's, for a test; an empty one puts the system's back.
// Returns the clock it replaced.
using WallClockFunction = std::function<WallTime()>;
WallClockFunction SetWallClockFunction(WallClockFunction clock);

// Milliseconds from an arbitrary start, never going back.
std::int64_t MonotonicMilliseconds();

// The same clock as the kernel updates it every few milliseconds: cheap enough for a path
// taken once per line of a send, and only that coarse.
std::int64_t CoarseMonotonicMilliseconds();

} // namespace platform::system
