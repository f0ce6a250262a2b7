#include "platform/system/Clock.h"
#include "platform/system/SystemBackend.h"

#include <ctime>

namespace platform::system {
namespace {

std::int64_t Milliseconds(const timespec& value)
{
    return static_cast<std::int64_t>(value.tv_sec) * 1000 + value.tv_nsec / 1000000;
}

std::int64_t Read(clockid_t clock)
{
    timespec value{};
    ::clock_gettime(clock, &value);
    return Milliseconds(value);
}

} // namespace

namespace backend {

WallTime ReadWallClock()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The zone's offset at this instant, summer time included, as the C library knows it.
    std::tm local{};
    const std::time_t seconds = now.tv_sec;
    ::localtime_r(&seconds, &local);
    return {Milliseconds(now), static_cast<std::int32_t>(local.tm_gmtoff)};
}

} // namespace backend

std::int64_t MonotonicMilliseconds()
{
    return Read(CLOCK_MONOTONIC);
}

std::int64_t CoarseMonotonicMilliseconds()
{
    return Read(CLOCK_MONOTONIC_COARSE);
}

} // namespace platform::system
