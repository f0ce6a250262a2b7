#include "platform/system/Clock.h"

#include "platform/seam/Replaceable.h"
#include "platform/system/SystemBackend.h"

#include <utility>

namespace platform::system {
namespace {

Replaceable<WallTime()>& CurrentWallClock()
{
    static Replaceable<WallTime()> clock(backend::ReadWallClock);
    return clock;
}

} // namespace

WallTime WallClock()
{
    return CurrentWallClock()();
}

WallClockFunction SetWallClockFunction(WallClockFunction clock)
{
    return CurrentWallClock().Replace(std::move(clock));
}

} // namespace platform::system
