#include "platform/messages/Timers.h"

#include "platform/messages/Delivery.h"
#include "platform/messages/HiddenWindow.h"
#include "platform/system/Clock.h"

#include <map>
#include <utility>

namespace platform::messages {
namespace {

// Shorter intervals are raised to this, as the system does.
constexpr UINT kMinimumInterval = 10;

using TimerKey = std::pair<HWND, std::uintptr_t>;

struct Timer {
    std::int64_t interval = 0; // milliseconds
    std::int64_t due = 0;      // on the monotonic clock
};

std::map<TimerKey, Timer>& Timers()
{
    static std::map<TimerKey, Timer> timers;
    return timers;
}

} // namespace

namespace delivery {

void ForgetTimersOf(HWND window)
{
    auto& timers = Timers();
    const auto first = timers.lower_bound({window, 0});
    auto last = first;
    while (last != timers.end() && last->first.first == window)
        ++last;
    if (first == last)
        return;
    timers.erase(first, last);
    Driver().TimersChanged();
}

std::optional<std::int64_t> NextTimerDue()
{
    std::optional<std::int64_t> next;
    for (const auto& [key, timer] : Timers())
        if (!next || timer.due < *next)
            next = timer.due;
    return next;
}

void FireDueTimers()
{
    const std::int64_t now = system::MonotonicMilliseconds();
    for (auto& [key, timer] : Timers()) {
        if (timer.due > now)
            continue;
        // Counted from now, not from when it was due: a thread that was busy for many
        // intervals finds one tick, and the next a whole interval later.
        timer.due = now + timer.interval;
        PostTimerTick(key.first, key.second);
    }
}

} // namespace delivery

std::uintptr_t SetTimer(HWND window, std::uintptr_t id, UINT milliseconds)
{
    if (id == 0 || !IsWindow(window))
        return 0;
    const std::int64_t interval = milliseconds < kMinimumInterval ? kMinimumInterval : milliseconds;
    Timers()[{window, id}] = {interval, system::MonotonicMilliseconds() + interval};
    delivery::Driver().TimersChanged();
    return id;
}

bool KillTimer(HWND window, std::uintptr_t id)
{
    const bool existed = Timers().erase({window, id}) != 0;
    delivery::DiscardTimerTick(window, id);
    if (existed)
        delivery::Driver().TimersChanged();
    return existed;
}

} // namespace platform::messages
