#pragma once

#include "platform/files/FileErrors.h"
#include "platform/files/SystemHandle.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::files {

// One open file, named by a Windows path (WinPath.h). Every call that fails returns false and
// leaves the Windows error number in error(); a call that succeeds sets error() to 0.
//
// Sharing is done with advisory locks, taken without waiting, of both kinds that programs on
// this host hold: flock locks and record locks (fcntl, classic or per open file, which Wine
// takes for Windows' byte-range locks). Share::None keeps every other lock holder out;
// Share::Read lets others read and keeps other writers out: a reader holds shared locks, a
// writer a shared flock lock and a write lock on the bytes it may change, from the end of the
// file (or from where Truncate cuts it) onwards; Share::Any takes no lock at all, so that
// neither readers nor writers are kept out and no lock of another keeps this open out. A lock
// that another open file holds gives kSharingViolation. Links are followed, so a file opened
// through a link is its target, and a file is only ever changed in place.
//
// A file whose permission bits grant nobody write access is read-only, as Windows' read-only
// attribute is, for every user: opening it for writing gives kAccessDenied.
class File {
public:
    enum class Access { Read, ReadWrite };
    enum class Share { None, Read, Any };

    static File Open(std::string_view windowsPath, Access access, Share share);
    // The same, opened again and again while a lock that another holds keeps it out, until
    // `wait` has passed (LockWait.h); then kSharingViolation.
    static File Open(std::string_view windowsPath, Access access, Share share, std::chrono::milliseconds wait);
    // The same for a host path taken as exactly the bytes it is given as: a backslash is part of
    // a name, and no component is matched without regard to case (what a command line names).
    static File OpenHostPath(std::string_view hostPath, Access access, Share share);

    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    bool isOpen() const { return handle_.IsOpen(); }
    unsigned error() const { return error_; }
    const std::string& hostPath() const { return hostPath_; }

    bool Size(std::int64_t& size);
    // Reads the whole file from its start, or a pipe or a terminal from where it stands to its
    // end; one that holds more than `most` bytes (a device or a pipe that never ends, say) gives
    // kFileTooLarge after reading no more than that.
    bool ReadAll(std::string& content, std::size_t most = SIZE_MAX);
    // A file with data of its own: no device, pipe or socket, and no file of the system's
    // that makes up its content as it is read (its size says nothing of what a read gives).
    bool IsPlainFile();
    // Reads up to `count` bytes at `offset`; fewer at the end of the file.
    bool ReadAt(std::int64_t offset, std::size_t count, std::string& bytes);
    // The same into a buffer of the caller's, `done` telling how many bytes it holds.
    bool ReadAt(std::int64_t offset, std::size_t count, char* into, std::size_t& done);
    // Cuts the file to `size` bytes.
    bool Truncate(std::int64_t size);
    // Writes all of `bytes` at the end of the file, wherever another writer that takes no
    // lock has put it; a write that makes no progress gives kDiskFull. A failure may leave
    // part of `bytes` written. Writing and cutting need Access::ReadWrite, else kAccessDenied.
    bool Append(std::string_view bytes);
    // Makes what was written durable: what a later failure to close would otherwise report.
    bool Flush();
    // Puts `bytes` in the place of everything from `start` to the end, flushed, as one change:
    // a failure puts the old end back, and a writer killed on the way leaves a note by which
    // the next writer that opens the file takes the change back (TailNote.h). For a writer that
    // keeps other writers out (Share::None or Share::Read).
    bool ReplaceTail(std::int64_t start, std::string_view bytes);
    // The same from the end of the file as it stands when the change begins, so that nothing
    // is cut: what a writer that takes no lock has added since the caller last looked stays
    // before `bytes`.
    bool AppendAsOneChange(std::string_view bytes);
    // Reports a failure that close() itself reports; the File is closed either way. Every call
    // on a File that is not open gives kInvalidHandle.
    bool Close();

private:
    // Open, once the host path is known; an empty one names nothing.
    static File OpenAt(std::string hostPath, Access access, Share share);
    // Closes a handle that may be none, reporting nothing.
    static void CloseQuietly(SystemHandle handle);
    bool Fail(unsigned error);
    bool Succeed();
    // A writer that shares reading owns the bytes from lockStart_ on; this moves the start
    // down to `offset` before those bytes are changed.
    bool OwnFrom(std::int64_t offset);
    // ReplaceTail; from the end as it stands when `start` is none.
    bool ReplaceTailFrom(std::optional<std::int64_t> start, std::string_view bytes);
    // Takes back what a writer killed in the middle of ReplaceTail left of its change.
    void TakeBackTornChange();

    SystemHandle handle_;
    unsigned error_ = kNoError;
    Access access_ = Access::Read;
    Share share_ = Share::None;
    std::int64_t lockStart_ = 0;
    std::string hostPath_;
};

} // namespace platform::files
