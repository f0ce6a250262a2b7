#pragma once

#include "app/rules/RuleFileError.h"

#include <string>

namespace gorvane::rules {

// The run-time library's text for a file error number (platform/files/FileErrors.h).
std::string InOutErrorMessage(unsigned code);

// An input/output error: the error that carries that text, and the file when it is known.
RuleFileError InOutError(unsigned code, const std::string& path = {});

} // namespace gorvane::rules
