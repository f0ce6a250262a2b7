#include "platform/files/File.h"

#include "platform/files/FileFaults.h"
#include "platform/files/HostFolder.h"
#include "platform/files/TailNote.h"
#include "platform/files/posix/Descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>

namespace platform::files {
namespace {

using faults::Step;

bool IsReadOnly(const struct stat& status)
{
    return S_ISREG(status.st_mode) && (status.st_mode & 0222) == 0;
}

// Linux says ENOENT whether the file or a folder above it is missing; Windows tells the two
// apart.
unsigned MissingFileError(const std::string& hostPath)
{
    struct stat status {};
    std::string folder = HostFolder(hostPath);
    if (::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return kFileNotFound;
    return kPathNotFound;
}

unsigned OpenError(const std::string& hostPath, int error)
{
    return error == ENOENT ? MissingFileError(hostPath) : FileErrorFromErrno(error);
}

int StatusOf(int fd, struct stat& status)
{
    if (int error = faults::Take(Step::Stat))
        return error;
    return ::fstat(fd, &status) == 0 ? 0 : errno;
}

// A lock that another holds is a sharing violation, whatever errno names it.
unsigned LockError(int error)
{
    return error == EAGAIN || error == EACCES ? kSharingViolation : FileErrorFromErrno(error);
}

unsigned FlockLock(int fd, int kind)
{
    if (int error = faults::Take(Step::Lock))
        return LockError(error);
    int result;
    do
        result = ::flock(fd, kind | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result == 0 ? kNoError : LockError(errno);
}

// A record lock from `start` to the end of any file, owned by this open file, not by the
// process, so that no other descriptor's close lets it go.
unsigned RecordLock(int fd, short type, std::int64_t start)
{
    if (int error = faults::Take(Step::Lock))
        return LockError(error);
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(start);
    lock.l_len = 0;
    int result;
    do
        result = ::fcntl(fd, F_OFD_SETLK, &lock);
    while (result != 0 && errno == EINTR);
    return result == 0 ? kNoError : LockError(errno);
}

// A descriptor open for reading only can't take a write lock; it can still see whether
// another holds any record lock at all.
unsigned NoOtherRecordLock(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0)
        return FileErrorFromErrno(errno);
    return lock.l_type == F_UNLCK ? kNoError : kSharingViolation;
}

} // namespace

void File::CloseQuietly(SystemHandle handle)
{
    if (handle.IsOpen())
        ::close(DescriptorOf(handle));
}

File File::OpenAt(std::string hostPath, Access access, Share share)
{
    File file;
    file.access_ = access;
    file.share_ = share;
    file.hostPath_ = std::move(hostPath);
    if (file.hostPath_.empty()) {
        file.Fail(kPathNotFound);
        return file;
    }
    // Every write goes to the end as it is at that moment, whoever else writes there.
    int flags = (access == Access::ReadWrite ? O_RDWR | O_APPEND : O_RDONLY) | O_CLOEXEC | O_NOCTTY;
    int fd = -1;
    int error = faults::Take(Step::Open);
    if (!error) {
        // O_NONBLOCK keeps a FIFO from hanging the open; it is taken off again at once.
        fd = ::open(file.hostPath_.c_str(), flags | O_NONBLOCK);
        if (fd < 0)
            error = errno;
    }
    if (error) {
        file.Fail(OpenError(file.hostPath_, error));
        return file;
    }
    file.handle_ = HandleOf(fd);
    struct stat status {};
    if (int failed = StatusOf(fd, status)) {
        file.Fail(FileErrorFromErrno(failed));
    } else if (::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        file.Fail(FileErrorFromErrno(errno));
    } else if (S_ISDIR(status.st_mode) || (access == Access::ReadWrite && IsReadOnly(status))) {
        // Windows opens no folder as a file; and root may write anything, so the read-only
        // rule has to be kept here.
        file.Fail(kAccessDenied);
    } else if (share == Share::None) {
        unsigned failed = FlockLock(fd, LOCK_EX);
        if (!failed)
            failed = access == Access::ReadWrite ? RecordLock(fd, F_WRLCK, 0) : RecordLock(fd, F_RDLCK, 0);
        if (!failed && access == Access::Read)
            failed = NoOtherRecordLock(fd);
        file.error_ = failed;
    } else if (share == Share::Read) {
        unsigned failed = FlockLock(fd, LOCK_SH);
        if (!failed && access == Access::Read)
            failed = RecordLock(fd, F_RDLCK, 0);
        if (!failed && access == Access::ReadWrite) {
            file.lockStart_ = status.st_size;
            failed = RecordLock(fd, F_WRLCK, file.lockStart_);
            // Another writer may have cut the file before the lock was taken.
            while (!failed && !(failed = FileErrorFromErrno(StatusOf(fd, status))) &&
                   status.st_size < file.lockStart_) {
                file.lockStart_ = status.st_size;
                failed = RecordLock(fd, F_WRLCK, file.lockStart_);
            }
        }
        file.error_ = failed;
    }
    if (file.error_ != kNoError) {
        CloseQuietly(std::exchange(file.handle_, SystemHandle{}));
        return file;
    }
    if (access == Access::ReadWrite && share != Share::Any)
        file.TakeBackTornChange();
    return file;
}

bool File::OwnFrom(std::int64_t offset)
{
    if (share_ != Share::Read || offset >= lockStart_)
        return true;
    if (unsigned error = RecordLock(DescriptorOf(handle_), F_WRLCK, offset))
        return Fail(error);
    lockStart_ = offset;
    return true;
}

bool File::Size(std::int64_t& size)
{
    if (!isOpen())
        return Fail(kInvalidHandle);
    struct stat status {};
    if (int error = StatusOf(DescriptorOf(handle_), status))
        return Fail(FileErrorFromErrno(error));
    size = status.st_size;
    return Succeed();
}

bool File::IsPlainFile()
{
    if (!isOpen())
        return Fail(kInvalidHandle);
    struct stat status {};
    if (int error = StatusOf(DescriptorOf(handle_), status))
        return Fail(FileErrorFromErrno(error));
    if (!S_ISREG(status.st_mode))
        return Fail(kAccessDenied);
    // The kernel's own file systems give regular files of size 0 whose reads say something else.
    struct statfs system {};
    if (::fstatfs(DescriptorOf(handle_), &system) != 0)
        return Fail(FileErrorFromErrno(errno));
    switch (system.f_type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
        return Fail(kAccessDenied);
    default:
        return Succeed();
    }
}

bool File::ReadAll(std::string& content, std::size_t most)
{
    content.clear();
    if (!isOpen())
        return Fail(kInvalidHandle);
    char buffer[65536];
    bool sequential = false;
    for (off_t offset = 0;;) {
        if (int error = faults::Take(Step::Read)) {
            content.clear();
            return Fail(FileErrorFromErrno(error));
        }
        const int fd = DescriptorOf(handle_);
        ssize_t got = sequential ? ::read(fd, buffer, sizeof buffer) : ::pread(fd, buffer, sizeof buffer, offset);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // A pipe, a socket or a terminal has no offsets: it is read as it comes.
            if (errno == ESPIPE && !sequential) {
                sequential = true;
                continue;
            }
            content.clear();
            return Fail(FileErrorFromErrno(errno));
        }
        if (got == 0)
            return Succeed();
        if (static_cast<std::size_t>(got) > most - content.size()) {
            content.clear();
            return Fail(kFileTooLarge);
        }
        content.append(buffer, static_cast<std::size_t>(got));
        offset += got;
    }
}

bool File::ReadAt(std::int64_t offset, std::size_t count, char* into, std::size_t& done)
{
    done = 0;
    if (!isOpen())
        return Fail(kInvalidHandle);
    while (done < count) {
        if (int error = faults::Take(Step::Read)) {
            done = 0;
            return Fail(FileErrorFromErrno(error));
        }
        ssize_t got = ::pread(DescriptorOf(handle_), into + done, count - done,
                              static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            done = 0;
            return Fail(FileErrorFromErrno(errno));
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return Succeed();
}

bool File::Truncate(std::int64_t size)
{
    if (!isOpen())
        return Fail(kInvalidHandle);
    if (access_ != Access::ReadWrite)
        return Fail(kAccessDenied);
    if (!OwnFrom(size))
        return false;
    if (int error = faults::Take(Step::Truncate))
        return Fail(FileErrorFromErrno(error));
    int result;
    do
        result = ::ftruncate(DescriptorOf(handle_), static_cast<off_t>(size));
    while (result != 0 && errno == EINTR);
    return result == 0 ? Succeed() : Fail(FileErrorFromErrno(errno));
}

bool File::Append(std::string_view bytes)
{
    if (!isOpen())
        return Fail(kInvalidHandle);
    if (access_ != Access::ReadWrite)
        return Fail(kAccessDenied);
    while (!bytes.empty()) {
        if (int error = faults::Take(Step::Append))
            return Fail(FileErrorFromErrno(error));
        ssize_t written = ::write(DescriptorOf(handle_), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return Fail(FileErrorFromErrno(errno));
        }
        if (written == 0)
            return Fail(kDiskFull);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return Succeed();
}

bool File::Flush()
{
    if (!isOpen())
        return Fail(kInvalidHandle);
    if (int error = faults::Take(Step::Flush))
        return Fail(FileErrorFromErrno(error));
    int result;
    do
        result = ::fdatasync(DescriptorOf(handle_));
    while (result != 0 && errno == EINTR);
    return result == 0 ? Succeed() : Fail(FileErrorFromErrno(errno));
}

bool File::ReplaceTailFrom(std::optional<std::int64_t> from, std::string_view bytes)
{
    std::int64_t size = 0;
    if (!Size(size))
        return false;
    const std::int64_t start = from.value_or(size);
    tailnote::Note note{start, std::string(bytes), {}};
    if (start < size && !ReadAt(start, static_cast<std::size_t>(size - start), note.removed))
        return false;
    const std::string notePath = tailnote::PathFor(hostPath_);
    // Without a note the change is still made; only a kill in its middle would go unmended.
    const bool noted = tailnote::Write(notePath, note) == 0;
    bool changed = (start >= size || Truncate(start)) && Append(bytes) && Flush();
    if (!changed) {
        const unsigned error = error_;
        const bool restored = Truncate(start) && Append(note.removed) && Flush();
        if (noted && restored)
            tailnote::Remove(notePath);
        return Fail(error);
    }
    if (noted)
        tailnote::Remove(notePath);
    return Succeed();
}

void File::TakeBackTornChange()
{
    const std::string notePath = tailnote::PathFor(hostPath_);
    if (::access(notePath.c_str(), F_OK) != 0)
        return;
    const std::optional<tailnote::Note> note = tailnote::Read(notePath);
    std::int64_t size = 0;
    if (note && Size(size) && size >= note->start &&
        size < note->start + static_cast<std::int64_t>(note->added.size())) {
        // Only the very bytes that the change had begun to write are taken back: a file that
        // someone else has changed since is left as it is.
        std::string written;
        const auto count = static_cast<std::size_t>(size - note->start);
        const bool ours = ReadAt(note->start, count, written) && written == std::string_view(note->added).substr(0, count);
        if (ours && !(Truncate(note->start) && Append(note->removed) && Flush()))
            return; // the note stays for a writer that can do it
    }
    tailnote::Remove(notePath);
    error_ = kNoError;
}

bool File::Close()
{
    if (!isOpen())
        return Fail(kInvalidHandle);
    int error = faults::Take(Step::Close);
    int result = ::close(DescriptorOf(std::exchange(handle_, SystemHandle{})));
    if (!error && result != 0)
        error = errno;
    // Linux has let the descriptor go even when close() is interrupted.
    if (error && error != EINTR)
        return Fail(FileErrorFromErrno(error));
    return Succeed();
}

} // namespace platform::files
