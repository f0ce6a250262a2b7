#pragma once

#include "platform/error/Error.h"

#include <string>

namespace gorvane::rules {

// A rule file that another program kept locked for longer than a writer waits. It names the
// file as the writer built its path, so that a window can say the same in its own words.
class FileInUse : public platform::Error {
public:
    explicit FileInUse(const std::string& path);

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace gorvane::rules
