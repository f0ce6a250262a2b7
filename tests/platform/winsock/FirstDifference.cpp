#include "tests/platform/winsock/FirstDifference.h"

#include <algorithm>

namespace winsocktest {

std::size_t FirstDifference(const std::string& got, const std::string& expected)
{
    const auto parted = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
    if (parted.first == got.end() && parted.second == expected.end())
        return std::string::npos;
    return static_cast<std::size_t>(parted.first - got.begin());
}

} // namespace winsocktest
