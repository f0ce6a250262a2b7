// A secret's file on Windows. The system keeps no permission bits; who may read the file is
// said by its security, which this reader does not look at, so "open to others" is never
// found here.
#include "platform/files/SecretFile.h"

#include "platform/ansi/win32/WideText.h"
#include "platform/files/FileErrors.h"
#include "platform/files/win32/SystemErrors.h"
#include "platform/secrets/Wipe.h"

#include <string_view>

namespace platform::files {
namespace {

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
    const OpenFile file(::CreateFileW(ansi::win32::WideText(hostPath).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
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
    if (size.QuadPart > static_cast<LONGLONG>(kMostSecretFileBytes))
        return Refused(SecretFileProblem::TooLarge);

    // One byte more than allowed tells a file that grew since.
    char bytes[kMostSecretFileBytes + 1];
    const WipedBuffer wiped{bytes, sizeof bytes};
    std::size_t held = 0;
    while (held < sizeof bytes) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), bytes + held, static_cast<DWORD>(sizeof bytes - held), &got, nullptr))
            return Refused(SecretFileProblem::CannotRead, win32::FileErrorFromSystem(::GetLastError()));
        if (got == 0)
            break;
        held += got;
    }
    if (held > kMostSecretFileBytes)
        return Refused(SecretFileProblem::TooLarge);
    const std::string_view content(bytes, held);
    if (content.find('\0') != std::string_view::npos)
        return Refused(SecretFileProblem::HoldsZeroByte);
    const std::string_view line = content.substr(0, content.find_first_of("\r\n"));
    if (line.empty())
        return Refused(SecretFileProblem::NoSecret);
    secret.reserve(line.size());
    secret.assign(line);
    return {};
}

} // namespace platform::files
