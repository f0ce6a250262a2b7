#pragma once

#include "platform/messages/MessageQueue.h"

// How the pieces of the message layer reach one another; not for use outside it.
namespace platform::messages::delivery {

// Makes sure the queue can wake the event loop; call on the user-interface thread.
void AttachToEventLoop();

// Hands one message to its window's procedure; a message for a window that is gone is dropped.
void Deliver(const PostedMessage& message);

// Queues a tick of a timer unless one is already waiting.
void PostTimerTick(HWND window, std::uintptr_t id);
void DiscardTimerTick(HWND window, std::uintptr_t id);

void ForgetTimersOf(HWND window);

} // namespace platform::messages::delivery
