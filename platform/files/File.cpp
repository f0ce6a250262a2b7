// What a file is on every system; the backends open, read, write, lock and close it.
#include "platform/files/File.h"

#include "platform/files/LockWait.h"
#include "platform/files/WinPath.h"

#include <utility>

namespace platform::files {

File File::Open(std::string_view windowsPath, Access access, Share share)
{
    return OpenAt(HostPath(windowsPath), access, share);
}

File File::OpenHostPath(std::string_view hostPath, Access access, Share share)
{
    return OpenAt(std::string(hostPath), access, share);
}

File File::Open(std::string_view windowsPath, Access access, Share share, std::chrono::milliseconds wait)
{
    File file;
    RetryWhileLocked(wait, [&] {
        file = Open(windowsPath, access, share);
        return file.error() != kSharingViolation;
    });
    return file;
}

File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, SystemHandle{})), error_(other.error_), access_(other.access_),
      share_(other.share_), lockStart_(other.lockStart_), hostPath_(std::move(other.hostPath_))
{
}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        CloseQuietly(handle_);
        handle_ = std::exchange(other.handle_, SystemHandle{});
        error_ = other.error_;
        access_ = other.access_;
        share_ = other.share_;
        lockStart_ = other.lockStart_;
        hostPath_ = std::move(other.hostPath_);
    }
    return *this;
}

File::~File()
{
    CloseQuietly(handle_);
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

bool File::ReadAt(std::int64_t offset, std::size_t count, std::string& bytes)
{
    bytes.clear();
    if (!isOpen())
        return Fail(kInvalidHandle);
    bytes.resize(count);
    std::size_t done = 0;
    const bool read = ReadAt(offset, count, bytes.data(), done);
    bytes.resize(done);
    return read;
}

bool File::ReplaceTail(std::int64_t start, std::string_view bytes)
{
    return ReplaceTailFrom(start, bytes);
}

bool File::AppendAsOneChange(std::string_view bytes)
{
    return ReplaceTailFrom(std::nullopt, bytes);
}

} // namespace platform::files
