#pragma once

#include <string>

namespace gorvane::options {

// Whether this is surely a first start, told without reading the settings file: there is no
// such file yet. A file that holds no options is told by the options' load instead.
bool NothingStoredYet(const std::string& settingsFile);

} // namespace gorvane::options
