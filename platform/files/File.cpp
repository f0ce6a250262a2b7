#include "platform/files/File.h"

#include "platform/files/AtomicWrite.h"
#include "platform/files/FileFaults.h"
#include "platform/files/HostFolder.h"
#include "platform/files/WinPath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform::files {
namespace {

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

void CloseQuietly(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

// Opens and locks hostPath; returns the descriptor, or -1 with the Windows error in `error`.
int OpenLocked(const std::string& hostPath, File::Access access, File::Share share, unsigned& error)
{
    int flags = (access == File::Access::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY;
    // O_NONBLOCK keeps a FIFO from hanging the open; it is taken off again at once.
    int fd = ::open(hostPath.c_str(), flags | O_NONBLOCK);
    if (fd < 0) {
        error = OpenError(hostPath, errno);
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = FileErrorFromErrno(errno);
        CloseQuietly(fd);
        return -1;
    }
    // Windows opens no folder as a file; and root may write anything, so the read-only rule
    // has to be kept here.
    if (S_ISDIR(status.st_mode) || (access == File::Access::ReadWrite && IsReadOnly(status))) {
        error = kAccessDenied;
        CloseQuietly(fd);
        return -1;
    }
    if (share == File::Share::Any)
        return fd;
    int lock = (share == File::Share::None ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int result;
    do
        result = ::flock(fd, lock);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        error = FileErrorFromErrno(errno);
        CloseQuietly(fd);
        return -1;
    }
    return fd;
}

// The state of the file at hostPath if it may be written: a rename over it must not get
// around the protection that writing in place would meet. Returns 0 or the Windows error.
unsigned CheckWritable(const std::string& hostPath, struct stat& status)
{
    if (::stat(hostPath.c_str(), &status) != 0)
        return OpenError(hostPath, errno);
    if (IsReadOnly(status) || S_ISDIR(status.st_mode))
        return kAccessDenied;
    int probe = ::open(hostPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (probe < 0)
        return OpenError(hostPath, errno);
    ::close(probe);
    return kNoError;
}

// Gives the new file the old one's owner where this process may; a failure leaves it ours.
void KeepOwner(const std::string& hostPath, const struct stat& old)
{
    int changed;
    if (::geteuid() == 0)
        changed = ::chown(hostPath.c_str(), old.st_uid, old.st_gid);
    else if (old.st_gid != ::getegid())
        changed = ::chown(hostPath.c_str(), static_cast<uid_t>(-1), old.st_gid);
    else
        return;
    // A change of owner clears the set-user and set-group bits, which the old file may have had.
    if (changed == 0 && (old.st_mode & (S_ISUID | S_ISGID)))
        ::chmod(hostPath.c_str(), old.st_mode & 07777);
}

} // namespace

File File::Open(std::string_view windowsPath, Access access, Share share)
{
    File file;
    file.access_ = access;
    file.share_ = share;
    file.hostPath_ = HostPath(windowsPath);
    if (file.hostPath_.empty()) {
        file.Fail(kPathNotFound);
        return file;
    }
    unsigned error = kNoError;
    file.fd_ = OpenLocked(file.hostPath_, access, share, error);
    file.error_ = error;
    return file;
}

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_), access_(other.access_),
      share_(other.share_), hostPath_(std::move(other.hostPath_))
{
}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        CloseQuietly(fd_);
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
        access_ = other.access_;
        share_ = other.share_;
        hostPath_ = std::move(other.hostPath_);
    }
    return *this;
}

File::~File()
{
    CloseQuietly(fd_);
}

bool File::Fail(unsigned error)
{
    error_ = error;
    return false;
}

bool File::Succeed()
{
    error_ = kNoError;
    return true;
}

bool File::Size(std::int64_t& size)
{
    if (!isOpen())
        return Fail(kInvalidHandle);
    struct stat status {};
    if (::fstat(fd_, &status) != 0)
        return Fail(FileErrorFromErrno(errno));
    size = status.st_size;
    return Succeed();
}

bool File::ReadAll(std::string& content)
{
    content.clear();
    if (!isOpen())
        return Fail(kInvalidHandle);
    char buffer[65536];
    for (off_t offset = 0;;) {
        ssize_t got = ::pread(fd_, buffer, sizeof buffer, offset);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Fail(FileErrorFromErrno(errno));
        }
        if (got == 0)
            return Succeed();
        content.append(buffer, static_cast<std::size_t>(got));
        offset += got;
    }
}

bool File::ReadAt(std::int64_t offset, std::size_t count, std::string& bytes)
{
    bytes.clear();
    if (!isOpen())
        return Fail(kInvalidHandle);
    bytes.resize(count);
    std::size_t done = 0;
    while (done < count) {
        ssize_t got = ::pread(fd_, bytes.data() + done, count - done,
                              static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            bytes.clear();
            return Fail(FileErrorFromErrno(errno));
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return Succeed();
}

bool File::Truncate(std::int64_t size)
{
    if (!isOpen())
        return Fail(kInvalidHandle);
    if (access_ != Access::ReadWrite)
        return Fail(kAccessDenied);
    int result;
    do
        result = ::ftruncate(fd_, static_cast<off_t>(size));
    while (result != 0 && errno == EINTR);
    return result == 0 ? Succeed() : Fail(FileErrorFromErrno(errno));
}

bool File::Append(std::string_view bytes)
{
    if (!isOpen())
        return Fail(kInvalidHandle);
    if (access_ != Access::ReadWrite)
        return Fail(kAccessDenied);
    if (int error = faults::Take(faults::Step::Append))
        return Fail(FileErrorFromErrno(error));
    // Each write goes where the end is now, which Truncate may have moved.
    while (!bytes.empty()) {
        if (::lseek(fd_, 0, SEEK_END) < 0)
            return Fail(FileErrorFromErrno(errno));
        ssize_t written = ::write(fd_, bytes.data(), bytes.size());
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

bool File::Replace(std::string_view content)
{
    if (!isOpen())
        return Fail(kInvalidHandle);
    struct stat old {};
    if (unsigned error = CheckWritable(hostPath_, old))
        return Fail(error);
    if (int error = WriteAtomically(hostPath_, content, old.st_mode & 07777))
        return Fail(FileErrorFromErrno(error));
    KeepOwner(hostPath_, old);

    // The lock on the old file is held until the new one is locked in its place.
    unsigned error = kNoError;
    int fd = OpenLocked(hostPath_, access_, share_, error);
    CloseQuietly(fd_);
    fd_ = fd;
    return fd_ >= 0 ? Succeed() : Fail(error);
}

bool File::Close()
{
    if (!isOpen())
        return Fail(kInvalidHandle);
    int result = ::close(std::exchange(fd_, -1));
    // Linux has let the descriptor go even when close() is interrupted.
    if (result != 0 && errno != EINTR)
        return Fail(FileErrorFromErrno(errno));
    return Succeed();
}

} // namespace platform::files
