#pragma once

#include "platform/error/Error.h"

#include <string>

namespace gorvane::rules {

// A ban that a rule file holds already for an address, as its mail client compares addresses.
// Nothing was written: a second rule would change nothing but the file's length. It names the
// address as the ban holds it and the file as the writer built its path, so that a window can
// say the same in its own words.
class AlreadyBanned : public platform::Error {
public:
    AlreadyBanned(const std::string& address, const std::string& path);

    const std::string& address() const { return address_; }
    const std::string& path() const { return path_; }

private:
    std::string address_;
    std::string path_;
};

} // namespace gorvane::rules
