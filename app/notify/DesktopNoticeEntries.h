#pragma once

#include <cstdint>

// What the notification library offers by ordinal: one function that hands a notification to
// the desktop's service and returns at once.
namespace gorvane::notify::notice_entries {

// Summary and body in UTF-8.
using Tell = void (*)(const char* summary, const char* body);

constexpr std::uint16_t kTellOrdinal = 1;

// The library's name as the loader takes it: libgorvane_notices.so.
constexpr const char* kLibraryName = "GORVANE_NOTICES.DLL";

} // namespace gorvane::notify::notice_entries
