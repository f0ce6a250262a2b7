#pragma once

// The program's title and the texts its main window shows in its caption.
namespace gorvane::captions {

inline constexpr const char* kTitle = "Gorvane v1.0";
inline constexpr const char* kAddingFilter = "Gorvane v1.0- Adding filter...";
inline constexpr const char* kDone = "Gorvane v1.0- Done!";
inline constexpr const char* kSendingMail = "Gorvane v1.0- Sending mail...";

} // namespace gorvane::captions
