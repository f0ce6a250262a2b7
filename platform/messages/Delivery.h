#pragma once

#include "platform/messages/DescriptorWatch.h"
#include "platform/messages/EventDriver.h"
#include "platform/messages/MessageQueue.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// How the pieces of the message layer and its drivers reach one another; not for use outside it.
namespace platform::messages::delivery {

EventDriver& Driver();
// The plain loop of this system, used until another driver is installed.
EventDriver& DefaultDriver();

// What a driver calls when its wake has arrived: delivers what is queued.
void OnWake();
// The same without delivering, for a driver whose caller delivers: the next post wakes it again.
void ClearWake();
// Hands one message to its window's procedure; a message for a window that is gone is dropped.
void Deliver(const PostedMessage& message);
// The work to do before the thread sleeps.
void RunWaitHooks();

// Queues a tick of a timer unless one is already waiting.
void PostTimerTick(HWND window, std::uintptr_t id);
void DiscardTimerTick(HWND window, std::uintptr_t id);
void ForgetTimersOf(HWND window);
// The earliest due time of a timer on the monotonic clock, in milliseconds; none without timers.
std::optional<std::int64_t> NextTimerDue();
// Queues a tick for every timer that is due and sets its next due time.
void FireDueTimers();

struct WatchedDescriptor {
    int id;
    int descriptor;
    DescriptorWatch::Kind kind;
    bool enabled;
};
// The watches that exist, in the order they were made.
std::vector<WatchedDescriptor> Watches();
// Calls a watch's callback, unless it has been destroyed or disabled meanwhile.
void RunWatch(int id);

} // namespace platform::messages::delivery
