#pragma once

#include <cstddef>
#include <string>

namespace winsocktest {

// Where two texts part, or npos when they are the same: a test compares megabytes with it,
// which are too long to print.
std::size_t FirstDifference(const std::string& got, const std::string& expected);

} // namespace winsocktest
