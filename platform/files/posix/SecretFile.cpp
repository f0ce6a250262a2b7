#include "platform/files/SecretFile.h"

#include "platform/files/FileErrors.h"
#include "platform/secrets/Wipe.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {
namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Wipes the buffer it is given when it goes, however the read ends.
struct WipedBuffer {
    char* bytes;
    std::size_t size;
    ~WipedBuffer() { secrets::WipeBytes(bytes, size); }
};

SecretFileRead Refused(SecretFileProblem problem, unsigned error = kNoError)
{
    return {problem, error};
}

} // namespace

SecretFileRead ReadSecretLine(const std::string& hostPath, std::string& secret)
{
    secrets::Wipe(secret);
    // O_NONBLOCK: a FIFO with no writer neither hangs the open nor, being refused, a read.
    int fd;
    do
        fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    // A socket, or a device that no driver serves, cannot be opened at all: no file either.
    if (fd < 0 && errno == ENXIO)
        return Refused(SecretFileProblem::NotAFile);
    if (fd < 0)
        return Refused(SecretFileProblem::CannotOpen, FileErrorFromErrno(errno));
    const Descriptor file(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return Refused(SecretFileProblem::CannotRead, FileErrorFromErrno(errno));
    if (!S_ISREG(status.st_mode))
        return Refused(SecretFileProblem::NotAFile);
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return Refused(SecretFileProblem::OpenToOthers);
    if (status.st_size > static_cast<off_t>(kMostSecretFileBytes))
        return Refused(SecretFileProblem::TooLarge);

    // One byte more than allowed tells a file that grew since, or whose size says nothing.
    char bytes[kMostSecretFileBytes + 1];
    const WipedBuffer wiped{bytes, sizeof bytes};
    std::size_t held = 0;
    while (held < sizeof bytes) {
        const ssize_t got = ::read(fd, bytes + held, sizeof bytes - held);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Refused(SecretFileProblem::CannotRead, FileErrorFromErrno(errno));
        if (got == 0)
            break;
        held += static_cast<std::size_t>(got);
    }
    if (held > kMostSecretFileBytes)
        return Refused(SecretFileProblem::TooLarge);
    const std::string_view content(bytes, held);
    if (content.find('\0') != std::string_view::npos)
        return Refused(SecretFileProblem::HoldsZeroByte);
    const std::string_view line = content.substr(0, content.find_first_of("\r\n"));
    if (line.empty())
        return Refused(SecretFileProblem::NoSecret);
    // Reserved first, so that no shorter buffer is left behind with a part of it.
    secret.reserve(line.size());
    secret.assign(line);
    return {};
}

} // namespace platform::files
