#include "app/notify/ProgressText.h"

#include <charconv>
#include <cmath>

namespace gorvane::notify {

std::optional<std::int32_t> ReadDecimal(const std::string& text)
{
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::optional<std::string> ProgressPercent(std::int32_t sent, std::int32_t total)
{
    if (total == 0)
        return std::nullopt;
    const double percent = static_cast<double>(sent) / static_cast<double>(total) * 100.0;
    return std::to_string(std::llround(percent)) + "%";
}

} // namespace gorvane::notify
