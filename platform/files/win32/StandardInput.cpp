/*
 * Collects standard input into a string, block by block, until it ends, fails or exceeds the
 * caller's limit; in the last two cases the string is emptied, so no partial input is returned.
 */
#include "platform/files/StandardInput.h"

#include "platform/files/FileErrors.h"
#include "platform/files/win32/SystemErrors.h"

namespace platform::files {

bool ReadStandardInput(std::string& content, std::size_t most, unsigned& error)
{
    content.clear();
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(input, buffer, sizeof buffer, &got, nullptr)) {
            const DWORD failure = ::GetLastError();
            // A pipe whose writer has gone has simply ended.
            if (failure == ERROR_BROKEN_PIPE || failure == ERROR_HANDLE_EOF)
                break;
            error = win32::FileErrorFromSystem(failure);
            content.clear();
            return false;
        }
        if (got == 0)
            break;
        // Subtracting cannot wrap, as the content never outgrows `most`: with a limit of 10 and 8
        // held, 3 more are refused.
        if (got > most - content.size()) {
            error = kFileTooLarge;
            content.clear();
            return false;
        }
        content.append(buffer, got);
    }
    error = kNoError;
    return true;
}

} // namespace platform::files
