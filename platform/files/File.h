#pragma once

#include "platform/files/FileErrors.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::files {

// One open file, named by a Windows path (WinPath.h). Every call that fails returns false and
// leaves the Windows error number in error(); a call that succeeds sets error() to 0.
//
// Sharing is done with advisory locks, taken without waiting: Share::None holds an exclusive
// lock (shared with nobody), Share::Read a shared one (others may read; nobody may hold it
// exclusively), and Share::Any none at all, so that neither readers nor writers are kept out
// and no lock of another keeps this open out. A lock that another open file holds gives
// kSharingViolation.
//
// A file whose permission bits grant nobody write access is read-only, as Windows' read-only
// attribute is, for every user: opening it for writing, or replacing it, gives kAccessDenied.
class File {
public:
    enum class Access { Read, ReadWrite };
    enum class Share { None, Read, Any };

    static File Open(std::string_view windowsPath, Access access, Share share);

    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    bool isOpen() const { return fd_ >= 0; }
    unsigned error() const { return error_; }
    const std::string& hostPath() const { return hostPath_; }

    bool Size(std::int64_t& size);
    // Reads the whole file from its start.
    bool ReadAll(std::string& content);
    // Reads up to `count` bytes at `offset`; fewer at the end of the file.
    bool ReadAt(std::int64_t offset, std::size_t count, std::string& bytes);
    // Cuts the file to `size` bytes.
    bool Truncate(std::int64_t size);
    // Writes all of `bytes` at the end of the file; a write that makes no progress gives
    // kDiskFull. Writing and cutting need Access::ReadWrite, else kAccessDenied.
    bool Append(std::string_view bytes);
    // Replaces the whole content atomically (AtomicWrite.h), keeping the permission bits and,
    // where allowed, the owner. The file must be open, with either access: the new file is
    // written beside it and renamed over it. Afterwards this File is open on the new content
    // with the same access and lock. On failure the file on disk is whole and unchanged, and
    // this File stays open on it; only when the new file is in place but cannot be opened
    // again does this File end up closed.
    bool Replace(std::string_view content);
    // Reports a failure that close() itself reports; the File is closed either way. Every call
    // on a File that is not open gives kInvalidHandle.
    bool Close();

private:
    bool Fail(unsigned error);
    bool Succeed();

    int fd_ = -1;
    unsigned error_ = kNoError;
    Access access_ = Access::Read;
    Share share_ = Share::None;
    std::string hostPath_;
};

} // namespace platform::files
