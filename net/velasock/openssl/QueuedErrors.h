#pragma once

#include <string>

namespace net {

// The errors OpenSSL queued on this thread, in one line; the queue is left empty for the next
// call.
std::string QueuedErrors();

} // namespace net
