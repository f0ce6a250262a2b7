#pragma once

#include "platform/messages/MessageQueue.h"

#include <windows.h>

#include <functional>

// The thread's queue as the system keeps it, for the pieces of the Windows backend.
namespace platform::messages::win32 {

// Takes the messages that wait for this thread out of the system's queue and out of the batch
// that ProcessMessages is delivering, drops the ones the predicate picks and puts the others
// back in their order.
void Sift(const std::function<bool(const PostedMessage&)>& picks);

// Hands a message to the procedure of one of the layer's windows: false when the window is
// none of them.
bool DeliverToOwnWindow(const MSG& message);

} // namespace platform::messages::win32
