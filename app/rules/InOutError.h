#pragma once

#include "platform/error/Error.h"

#include <string>

namespace gorvane::rules {

// The run-time library's text for a file error number (platform/files/FileErrors.h).
std::string InOutErrorMessage(unsigned code);

// An input/output error: the error that carries that text.
platform::Error InOutError(unsigned code);

} // namespace gorvane::rules
