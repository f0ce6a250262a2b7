// A secret's file on Windows. The system keeps no permission bits; who may read the file is
// said by its security, which this reader does not look at, so "open to others" is never
// found here.
#include "platform/files/SecretFile.h"

#include "platform/ansi/win32/WideText.h"
#include "platform/files/FileErrors.h"
#include "platform/files/SecretLine.h"
#include "platform/files/win32/SystemErrors.h"
#include "platform/secrets/Wipe.h"

namespace platform::files {
namespace {

// Closes the handle on each way out of ReadSecretLine; copying is deleted because two owners would
// close the same handle twice.
class OpenFile {
public:
    explicit OpenFile(HANDLE handle) : handle_(handle) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// Feeds ReadSecretLineFrom from a handle that it only borrows, so the OpenFile that owns the
// handle must outlive it.
class HandleSource final : public SecretSource {
public:
    explicit HandleSource(HANDLE handle) : handle_(handle) {}
    bool Read(char* into, std::size_t count, std::size_t& got, unsigned& error) override
    {
        DWORD read = 0;
        // At the end of a disk file ReadFile succeeds with 0 bytes, so the end shows as true with
        // `got` 0, not as an error.
        if (!::ReadFile(handle_, into, static_cast<DWORD>(count), &read, nullptr)) {
            error = win32::FileErrorFromSystem(::GetLastError());
            return false;
        }
        got = read;
        return true;
    }

private:
    HANDLE handle_;
};

SecretFileRead Refused(SecretFileProblem problem, unsigned error = kNoError)
{
    return {problem, error};
}

} // namespace

SecretFileRead ReadSecretLine(const std::string& hostPath, std::string& secret)
{
    // Comes before the first return, so that it also happens when the file is then refused.
    secrets::Wipe(secret);
    // Sharing only reads keeps writers out while the file is open, so the size checked below still
    // holds during the read.
    const OpenFile file(::CreateFileW(ansi::win32::WideText(hostPath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        // Saved at once, since the attribute query below can overwrite the thread's last error.
        const DWORD error = ::GetLastError();
        // A folder opens only with backup semantics.
        const DWORD attributes = ::GetFileAttributesW(ansi::win32::WideText(hostPath).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return Refused(SecretFileProblem::NotAFile);
        return Refused(SecretFileProblem::CannotOpen, win32::FileErrorFromSystem(error));
    }
    if (::GetFileType(file.get()) != FILE_TYPE_DISK)
        return Refused(SecretFileProblem::NotAFile);
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size))
        return Refused(SecretFileProblem::CannotRead, win32::FileErrorFromSystem(::GetLastError()));
    // A file of exactly kMostSecretFileBytes still passes.
    if (size.QuadPart > static_cast<LONGLONG>(kMostSecretFileBytes))
        return Refused(SecretFileProblem::TooLarge);

    HandleSource source(file.get());
    return ReadSecretLineFrom(source, secret);
}

} // namespace platform::files
