#pragma once

// The answers of ShellExecute and WinExec, numbered as Windows numbers them: a value below 32
// is a failure.
namespace platform::shell {

inline constexpr int kFirstSuccess = 32;

inline constexpr int kStartFailed = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kAccessDenied = 5;
inline constexpr int kBadFormat = 11;
// No program is associated with the file's type.
inline constexpr int kNoAssociation = 31;

inline constexpr int kStarted = 33; // WinExec
inline constexpr int kOpened = 42;  // ShellExecute

} // namespace platform::shell
