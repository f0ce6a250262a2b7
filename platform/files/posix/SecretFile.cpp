/*
 * Reads a secret from a file only after the open file has passed a row of checks: regular, closed
 * to group and others, and not too large. The checks ask the descriptor, not the path, so what was
 * checked is also what is read, even if the name is pointed elsewhere meanwhile. The reading
 * itself is left to ReadSecretLineFrom, which gets the descriptor wrapped as a SecretSource.
 */
#include "platform/files/SecretFile.h"

#include "platform/files/FileErrors.h"
#include "platform/files/SecretLine.h"
#include "platform/secrets/Wipe.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {
namespace {

// Closes the descriptor on every way out of ReadSecretLine; a copy would close it twice, so
// copying is deleted.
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

// Borrows the descriptor and never closes it, so the Descriptor that owns it must live longer.
class DescriptorSource final : public SecretSource {
public:
    explicit DescriptorSource(int fd) : fd_(fd) {}
    bool Read(char* into, std::size_t count, std::size_t& got, unsigned& error) override
    {
        ssize_t read;
        do
            read = ::read(fd_, into, count);
        while (read < 0 && errno == EINTR);
        if (read < 0) {
            error = FileErrorFromErrno(errno);
            return false;
        }
        // End of file is a success with got at 0, not an error.
        got = static_cast<std::size_t>(read);
        return true;
    }

private:
    int fd_;
};

SecretFileRead Refused(SecretFileProblem problem, unsigned error = kNoError)
{
    return {problem, error};
}

} // namespace

SecretFileRead ReadSecretLine(const std::string& hostPath, std::string& secret)
{
    // Comes before the first return, so that each refusal finds it already done.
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
    // One bit for group or others is enough to refuse: 0600 passes, 0640 does not.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return Refused(SecretFileProblem::OpenToOthers);
    if (status.st_size > static_cast<off_t>(kMostSecretFileBytes))
        return Refused(SecretFileProblem::TooLarge);

    DescriptorSource source(fd);
    return ReadSecretLineFrom(source, secret);
}

} // namespace platform::files
