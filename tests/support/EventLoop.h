#pragma once

#include <chrono>
#include <functional>

namespace testsupport {

// Runs the event loop until the condition holds; false when it still does not after `limit`.
// The limit is a safety net for a test that would otherwise hang, never a measurement: keep
// it far above what a slow machine needs.
bool RunUntil(const std::function<bool()>& condition,
              std::chrono::milliseconds limit = std::chrono::seconds(20));

// Runs the event loop for a while, for a test that shows something does not happen.
void RunFor(std::chrono::milliseconds duration);

} // namespace testsupport
