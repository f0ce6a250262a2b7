#include "platform/messages/Timers.h"

#include "platform/messages/Delivery.h"
#include "platform/messages/HiddenWindow.h"

#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

namespace platform::messages {
namespace {

// Shorter intervals are raised to this, as the system does.
constexpr UINT kMinimumInterval = 10;

using TimerKey = std::pair<HWND, std::uintptr_t>;

std::map<TimerKey, std::unique_ptr<QTimer>>& Timers()
{
    static std::map<TimerKey, std::unique_ptr<QTimer>> timers;
    return timers;
}

} // namespace

namespace delivery {

void ForgetTimersOf(HWND window)
{
    auto& timers = Timers();
    for (auto it = timers.lower_bound({window, 0}); it != timers.end() && it->first.first == window;)
        it = timers.erase(it);
}

} // namespace delivery

std::uintptr_t SetTimer(HWND window, std::uintptr_t id, UINT milliseconds)
{
    if (id == 0 || !IsWindow(window))
        return 0;
    std::unique_ptr<QTimer>& timer = Timers()[{window, id}];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, [window, id] { delivery::PostTimerTick(window, id); });
    }
    timer->start(static_cast<int>(std::max(milliseconds, kMinimumInterval)));
    return id;
}

bool KillTimer(HWND window, std::uintptr_t id)
{
    const bool existed = Timers().erase({window, id}) != 0;
    delivery::DiscardTimerTick(window, id);
    return existed;
}

} // namespace platform::messages
