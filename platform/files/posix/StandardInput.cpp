/*
 * Reads standard input to its end into one string of at most `most` bytes. A failed or oversized
 * read leaves the string empty, so the caller never sees part of the input.
 */
#include "platform/files/StandardInput.h"

#include "platform/files/FileErrors.h"

#include <cerrno>
#include <unistd.h>

namespace platform::files {

bool ReadStandardInput(std::string& content, std::size_t most, unsigned& error)
{
    content.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = FileErrorFromErrno(errno);
            content.clear();
            return false;
        }
        if (got == 0)
            break;
        // content never grows past most, so the subtraction can't wrap; input of exactly most
        // bytes still passes.
        if (static_cast<std::size_t>(got) > most - content.size()) {
            error = kFileTooLarge;
            content.clear();
            return false;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
    error = kNoError;
    return true;
}

} // namespace platform::files
