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

// How long an opener or a launcher is watched for a failure once it has started: the desktop's
// openers hand a file on, or fail, well within it.
inline constexpr int kOpenerWatchMs = 2000;
inline constexpr int kOpened = 42;  // ShellExecute

} // namespace platform::shell
