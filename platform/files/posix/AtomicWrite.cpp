#include "platform/files/AtomicWrite.h"

#include "platform/files/FileFaults.h"
#include "platform/files/HostFolder.h"
#include "platform/files/posix/WriteAll.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {
namespace {

using faults::Step;

// As many links as the kernel itself follows in one path.
constexpr int kMaxLinks = 40;

std::string BaseName(const std::string& hostPath)
{
    auto slash = hostPath.rfind('/');
    return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

// The file that hostPath leads to through any chain of symbolic links; it need not exist.
int FollowLinks(const std::string& hostPath, std::string& target)
{
    target = hostPath;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat status {};
        if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return 0;
        char buffer[PATH_MAX];
        ssize_t length = ::readlink(target.c_str(), buffer, sizeof buffer);
        if (length < 0)
            return errno;
        if (static_cast<std::size_t>(length) == sizeof buffer)
            return ENAMETOOLONG;
        std::string next(buffer, static_cast<std::size_t>(length));
        target = next.front() == '/' ? next : HostFolder(target) + "/" + next;
    }
    return ELOOP;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporary files that no writer holds: a writer keeps its own locked until it
// has renamed it, so a lock that can be had means that its writer is gone.
void RemoveStaleTemporaries(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryName(entry->d_name))
            continue;
        int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named))
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// Creates and locks a temporary file beside target.
int CreateTemporary(const std::string& target, std::string& temporary, int& fd)
{
    if (int error = faults::Take(Step::CreateTemporary))
        return error;
    const std::string stem = HostFolder(target) + "/." + BaseName(target) + std::string(kTemporaryMark);
    for (int attempt = 0; attempt < 8; ++attempt) {
        temporary = stem + std::string(kTemporaryRandomPart, 'X');
        fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0)
            return errno;
        int result;
        do
            result = ::flock(fd, LOCK_EX);
        while (result != 0 && errno == EINTR);
        int error = result == 0 ? 0 : errno;
        // Another writer may have taken it for a stale one before the lock was on it.
        struct stat held {}, named {};
        if (!error) {
            bool heldKnown = ::fstat(fd, &held) == 0;
            int namedError = ::stat(temporary.c_str(), &named) == 0 ? 0 : errno;
            if (heldKnown && !namedError && SameFile(held, named))
                return 0;
            // Another writer's file under that name is its own; one we cannot tell is ours.
            if (!heldKnown || (namedError && namedError != ENOENT))
                ::unlink(temporary.c_str());
        }
        if (error)
            ::unlink(temporary.c_str());
        ::close(fd);
        fd = -1;
        if (error)
            return error;
    }
    return EEXIST;
}

// The temporary file being written. Its bytes are handed to the disk a stretch at a time as
// they come, so that most of a large file is on its way before the flush waits for all of it.
class Temporary {
public:
    explicit Temporary(int fd) : fd_(fd) {}

    int Write(std::string_view piece)
    {
        if (int error = faults::Take(Step::WriteTemporary))
            return error;
        if (int error = WriteAll(fd_, piece))
            return error;
        written_ += static_cast<off_t>(piece.size());
        if (written_ - started_ >= kStretch) {
            // Only a start: a failure shows, if at all, in the flush.
            ::sync_file_range(fd_, started_, written_ - started_, SYNC_FILE_RANGE_WRITE);
            started_ = written_;
        }
        return 0;
    }

private:
    static constexpr off_t kStretch = 8 * 1024 * 1024;
    int fd_;
    off_t written_ = 0;
    off_t started_ = 0;
};

// Makes the rename itself durable; a folder that can't be flushed is no reason to fail.
void FlushFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

int WriteAtomically(const std::string& hostPath, const ContentMaker& make, unsigned permissions)
{
    std::string target;
    if (int error = FollowLinks(hostPath, target))
        return error;
    const std::string folder = HostFolder(target);
    RemoveStaleTemporaries(folder);

    std::string temporary;
    int fd = -1;
    if (int error = CreateTemporary(target, temporary, fd))
        return error;
    int error = 0;
    try {
        Temporary file(fd);
        error = make([&file](std::string_view piece) { return file.Write(piece); });
    } catch (...) {
        ::unlink(temporary.c_str());
        ::close(fd);
        throw;
    }
    if (!error && ::fchmod(fd, permissions & 07777) != 0)
        error = errno;
    if (!error) {
        error = faults::Take(Step::FlushTemporary);
        if (!error && ::fsync(fd) != 0)
            error = errno;
    }
    if (!error) {
        error = faults::Take(Step::Rename);
        if (!error && ::rename(temporary.c_str(), target.c_str()) != 0)
            error = errno;
    }
    if (error)
        ::unlink(temporary.c_str());
    // The lock goes only now, so that no other writer takes the file for a stale one first.
    ::close(fd);
    if (error)
        return error;
    FlushFolder(folder);
    return 0;
}

} // namespace platform::files
