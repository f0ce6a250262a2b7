/*
 * Loops because write may take only part of the buffer: the bytes it accepted are dropped from the
 * front of the view until none are left.
 */
#include "platform/files/posix/WriteAll.h"

#include <cerrno>
#include <unistd.h>

namespace platform::files {

int WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return ENOSPC;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

} // namespace platform::files
