#include "platform/files/SecretLine.h"

#include "platform/files/FileErrors.h"
#include "platform/secrets/Wipe.h"

#include <string_view>

namespace platform::files {
namespace {

// Wipes the buffer it is given when it goes, however the read ends.
struct WipedBuffer {
    char* bytes;
    std::size_t size;
    ~WipedBuffer() { secrets::WipeBytes(bytes, size); }
};

} // namespace

SecretFileRead ReadSecretLineFrom(SecretSource& source, std::string& secret)
{
    // One byte more than allowed tells a file that grew since, or whose size says nothing.
    char bytes[kMostSecretFileBytes + 1];
    const WipedBuffer wiped{bytes, sizeof bytes};
    std::size_t held = 0;
    while (held < sizeof bytes) {
        std::size_t got = 0;
        unsigned error = kNoError;
        if (!source.Read(bytes + held, sizeof bytes - held, got, error))
            return {SecretFileProblem::CannotRead, error};
        if (got == 0)
            break;
        held += got;
    }
    if (held > kMostSecretFileBytes)
        return {SecretFileProblem::TooLarge};
    const std::string_view content(bytes, held);
    if (content.find('\0') != std::string_view::npos)
        return {SecretFileProblem::HoldsZeroByte};
    const std::string_view line = content.substr(0, content.find_first_of("\r\n"));
    if (line.empty())
        return {SecretFileProblem::NoSecret};
    // Reserved first, so that no shorter buffer is left behind with a part of it.
    secret.reserve(line.size());
    secret.assign(line);
    return {};
}

} // namespace platform::files
