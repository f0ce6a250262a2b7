// The atomic rewrite on Windows: a temporary file beside the target, written shared with
// nobody and flushed, then put in the target's place with ReplaceFileW (which keeps the old
// file's attributes and security), or MoveFileExW when there is no old file yet. Windows
// gives files no permission bits; a new file takes its folder's security.
#include "platform/files/AtomicWrite.h"

#include "platform/ansi/win32/WideText.h"
#include "platform/files/HostFolder.h"
#include "platform/files/win32/SystemErrors.h"

#include <windows.h>

namespace platform::files {
namespace {

using ansi::win32::WideText;
using win32::ErrnoFromSystem;

std::string BaseName(const std::string& hostPath)
{
    const auto slash = hostPath.find_last_of("/\\");
    return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

std::string InFolder(const std::string& folder, const std::string& name)
{
    return folder == "." ? name : folder + (folder.back() == '\\' || folder.back() == '/' ? "" : "\\") + name;
}

// Removes the temporary files that no writer holds: a writer keeps its own open, shared with
// nobody, while it writes it, so one that can be deleted was left by a writer that is gone.
// A writer closes its file a moment before it moves it into place, so one written in the last
// minute is left alone.
void RemoveStaleTemporaries(const std::string& folder)
{
    constexpr unsigned long long kMinute = 60ULL * 10000000ULL; // in the system's 100 ns units
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(WideText(InFolder(folder, ".*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = ansi::win32::Utf8Text(found.cFileName);
        if (IsTemporaryName(name) && ticks(now) - ticks(found.ftLastWriteTime) > kMinute)
            ::DeleteFileW(WideText(InFolder(folder, name)).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

std::string RandomPart()
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    auto seed = static_cast<unsigned long long>(now.QuadPart) ^ (static_cast<unsigned long long>(::GetCurrentProcessId()) << 32);
    std::string part;
    for (std::size_t i = 0; i < kTemporaryRandomPart; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        part += kLetters[(seed >> 33) % (sizeof kLetters - 1)];
    }
    return part;
}

int CreateTemporary(const std::string& target, std::string& temporary, HANDLE& handle)
{
    const std::string stem = InFolder(HostFolder(target), "." + BaseName(target) + std::string(kTemporaryMark));
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = stem + RandomPart();
        handle = ::CreateFileW(WideText(temporary).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE)
            return 0;
        if (::GetLastError() != ERROR_FILE_EXISTS)
            return ErrnoFromSystem(::GetLastError());
    }
    return EEXIST;
}

int WritePieceTo(HANDLE handle, std::string_view piece)
{
    while (!piece.empty()) {
        const DWORD size = piece.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(piece.size());
        DWORD written = 0;
        if (!::WriteFile(handle, piece.data(), size, &written, nullptr))
            return ErrnoFromSystem(::GetLastError());
        if (written == 0)
            return ENOSPC;
        piece.remove_prefix(written);
    }
    return 0;
}

int PutInPlace(const std::string& temporary, const std::string& target)
{
    const std::wstring from = WideText(temporary);
    const std::wstring to = WideText(target);
    if (::GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (::ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
            return 0;
    } else if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
        return 0;
    }
    return ErrnoFromSystem(::GetLastError());
}

} // namespace

int WriteAtomically(const std::string& hostPath, const ContentMaker& make, unsigned)
{
    RemoveStaleTemporaries(HostFolder(hostPath));
    std::string temporary;
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (int error = CreateTemporary(hostPath, temporary, handle))
        return error;
    int error = 0;
    try {
        error = make([handle](std::string_view piece) { return WritePieceTo(handle, piece); });
    } catch (...) {
        ::CloseHandle(handle);
        ::DeleteFileW(WideText(temporary).c_str());
        throw;
    }
    if (!error && !::FlushFileBuffers(handle))
        error = ErrnoFromSystem(::GetLastError());
    // Closed before it is moved: the system replaces no file that is open without sharing.
    ::CloseHandle(handle);
    if (!error)
        error = PutInPlace(temporary, hostPath);
    if (error)
        ::DeleteFileW(WideText(temporary).c_str());
    return error;
}

} // namespace platform::files
