#pragma once

#include "platform/files/File.h"
#include "platform/files/FolderLock.h"

#include <cstddef>
#include <string>

// What the Thunderbird writer and remover both do before they touch an account's filter file.
namespace gorvane::rules {

// A new filter file is private, as the rest of the profile is.
inline constexpr unsigned kNewFilterFilePermissions = 0600;
// The file is read a piece of this size at a time, so that its size costs no memory.
inline constexpr std::size_t kFilterFilePiece = 64 * 1024;

// The host path of the account folder that the Options hold (a host path, or a Windows path
// as for the other clients); the error for the user when none is set or it is no account
// folder (ThunderbirdRule.h).
std::string AccountFolder(const std::string& folder);

// Thunderbird writes the whole file anew when it ends, so nothing is changed while it runs on
// any profile of the account (ThunderbirdProfiles.h): this says so to the user.
void RefuseWhileThunderbirdRuns(const std::string& hostFolder);

// The error for an account folder's lock that was not taken: FileInUse for the filter file at
// `path` when another writer held it for longer than the wait.
void ThrowUnlessHeld(const platform::files::FolderLock& lock, const std::string& path);

// The filter file as it is, open for reading, with its permissions; not open when there is
// none, and then the permissions of a new file. One that is no regular file, or that nobody
// may write, is refused as the other clients' rule files are.
platform::files::File OpenFilterFile(const std::string& path, unsigned& permissions);

} // namespace gorvane::rules
