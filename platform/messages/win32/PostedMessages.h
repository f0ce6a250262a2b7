#pragma once

#include "platform/messages/MessageQueue.h"

#include <functional>

// The thread's queue as the system keeps it, for the pieces of the Windows backend.
namespace platform::messages::win32 {

// Takes every message that is waiting for this thread out of the queue (timer ticks only
// with `withTimerTicks`), drops the ones the predicate picks and puts the others back in
// their order.
void Sift(const std::function<bool(const PostedMessage&)>& picks, bool withTimerTicks);

} // namespace platform::messages::win32
