#include "platform/files/AtomicWrite.h"

#include "platform/files/FileFaults.h"
#include "platform/files/HostFolder.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {
namespace {

using faults::Step;

int WriteAll(int fd, std::string_view content)
{
    if (int error = faults::Take(Step::WriteTemporary))
        return error;
    while (!content.empty()) {
        ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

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

int WriteAtomically(const std::string& hostPath, std::string_view content, unsigned permissions)
{
    std::string folder = HostFolder(hostPath);
    std::string temporary = hostPath + ".XXXXXX";
    int error = faults::Take(Step::CreateTemporary);
    int fd = -1;
    if (!error) {
        fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0)
            error = errno;
    }
    if (error)
        return error;

    error = WriteAll(fd, content);
    if (!error && ::fchmod(fd, permissions & 07777) != 0)
        error = errno;
    if (!error) {
        error = faults::Take(Step::FlushTemporary);
        if (!error && ::fsync(fd) != 0)
            error = errno;
    }
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error) {
        error = faults::Take(Step::Rename);
        if (!error && ::rename(temporary.c_str(), hostPath.c_str()) != 0)
            error = errno;
    }
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    FlushFolder(folder);
    return 0;
}

} // namespace platform::files
