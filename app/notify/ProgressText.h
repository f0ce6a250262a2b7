#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace gorvane::notify {

// The decimal number a progress text of the mail sender carries; nothing when the text is not
// one that fits a 32-bit signed integer.
std::optional<std::int32_t> ReadDecimal(const std::string& text);

// `sent` of `total` as a whole percentage with its sign ("41%"), halves rounded away from
// zero; nothing while the total is 0.
std::optional<std::string> ProgressPercent(std::int32_t sent, std::int32_t total);

} // namespace gorvane::notify
