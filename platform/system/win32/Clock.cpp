// The system's clocks on Windows.
#include "platform/system/Clock.h"
#include "platform/system/SystemBackend.h"

#include <windows.h>

namespace platform::system {
namespace {

// 100 ns units between 1601-01-01, where the system counts from, and 1970-01-01.
constexpr std::int64_t kEpochDifference = 116444736000000000LL;

std::int64_t Ticks(const FILETIME& time)
{
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

} // namespace

namespace backend {

WallTime ReadWallClock()
{
    FILETIME now{};
    ::GetSystemTimePreciseAsFileTime(&now);
    // The zone's offset now, summer time included, as the system applies it to the present.
    FILETIME local{};
    const std::int32_t offset =
        ::FileTimeToLocalFileTime(&now, &local) ? static_cast<std::int32_t>((Ticks(local) - Ticks(now)) / 10000000) : 0;
    return {(Ticks(now) - kEpochDifference) / 10000, offset};
}

} // namespace backend

std::int64_t MonotonicMilliseconds()
{
    LARGE_INTEGER count{};
    LARGE_INTEGER frequency{};
    ::QueryPerformanceCounter(&count);
    ::QueryPerformanceFrequency(&frequency);
    return count.QuadPart / frequency.QuadPart * 1000 + count.QuadPart % frequency.QuadPart * 1000 / frequency.QuadPart;
}

std::int64_t CoarseMonotonicMilliseconds()
{
    return static_cast<std::int64_t>(::GetTickCount64());
}

} // namespace platform::system
