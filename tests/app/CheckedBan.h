#pragma once

#include "app/rules/BanAddress.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace testsupport {

// The ban a test hands a writer, checked as every caller checks it; one the check refuses ends
// the test's step with an exception, since a writer never sees it.
inline gorvane::rules::BanAddress CheckedBan(std::string_view text, gorvane::rules::BanClient client)
{
    gorvane::rules::BanCheck check = gorvane::rules::CheckBan(text, client);
    if (!check.ban)
        throw std::invalid_argument("the check refuses \"" + std::string(text) + "\"");
    return std::move(*check.ban);
}

} // namespace testsupport
