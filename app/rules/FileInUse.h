#pragma once

#include "app/rules/RuleFileError.h"

#include <string>

namespace gorvane::rules {

// A rule file that another program kept locked for longer than a writer waits. It names the
// file as the writer built its path, so that a window can say the same in its own words.
class FileInUse : public RuleFileError {
public:
    explicit FileInUse(const std::string& path);
    // The same, in the words of a window or the command line.
    FileInUse(const std::string& path, const std::string& message);
};

} // namespace gorvane::rules
