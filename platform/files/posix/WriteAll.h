#pragma once

#include <string_view>

namespace platform::files {

// Writes all of `bytes` to the descriptor, again after an interruption; 0, or the errno of the
// failure (ENOSPC for a write that makes no progress). Part of them may be written on failure.
int WriteAll(int fd, std::string_view bytes);

} // namespace platform::files
