// Files on Windows: CreateFileW with the share modes that keep other openers out ("shared
// with nobody" is share mode 0), writes at the end of the file as it stands, and the system's
// error numbers as they are.
#include "platform/files/File.h"

#include "platform/ansi/win32/WideText.h"
#include "platform/files/win32/Handle.h"
#include "platform/files/win32/SystemErrors.h"

#include <utility>

namespace platform::files {
namespace {

using win32::FileErrorFromSystem;
using win32::HandleOf;
using win32::NativeOf;

DWORD ShareMode(File::Share share)
{
    switch (share) {
    case File::Share::None:
        return 0;
    case File::Share::Read:
        return FILE_SHARE_READ;
    case File::Share::Any:
    default:
        return FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    }
}

unsigned LastError()
{
    return FileErrorFromSystem(::GetLastError());
}

OVERLAPPED At(std::int64_t offset)
{
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    position.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return position;
}

// Reads at an offset; `got` is 0 at the end of the file.
bool ReadSome(HANDLE file, std::int64_t offset, char* into, DWORD count, DWORD& got)
{
    OVERLAPPED position = At(offset);
    got = 0;
    if (::ReadFile(file, into, count, &got, &position))
        return true;
    return ::GetLastError() == ERROR_HANDLE_EOF;
}

} // namespace

void File::CloseQuietly(SystemHandle handle)
{
    if (handle.IsOpen())
        ::CloseHandle(NativeOf(handle));
}

File File::OpenAt(std::string hostPath, Access access, Share share)
{
    File file;
    file.access_ = access;
    file.share_ = share;
    file.hostPath_ = std::move(hostPath);
    if (file.hostPath_.empty()) {
        file.Fail(kPathNotFound);
        return file;
    }
    const DWORD rights = access == Access::ReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    // A folder cannot be opened without backup semantics: that is the access denied that a
    // folder gives.
    const HANDLE handle = ::CreateFileW(ansi::win32::WideText(file.hostPath_).c_str(), rights, ShareMode(share),
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        file.Fail(LastError());
        return file;
    }
    // Wine run by root opens a read-only file for writing; Windows never does.
    BY_HANDLE_FILE_INFORMATION information{};
    if (access == Access::ReadWrite && ::GetFileInformationByHandle(handle, &information) &&
        (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        ::CloseHandle(handle);
        file.Fail(kAccessDenied);
        return file;
    }
    file.handle_ = HandleOf(handle);
    file.error_ = kNoError;
    return file;
}

// The share mode keeps other writers out for as long as the file is open.
bool File::OwnFrom(std::int64_t)
{
    return true;
}

bool File::Size(std::int64_t& size)
{
    if (!isOpen())
        return Fail(kInvalidHandle);
    LARGE_INTEGER bytes{};
    if (!::GetFileSizeEx(NativeOf(handle_), &bytes))
        return Fail(LastError());
    size = bytes.QuadPart;
    return Succeed();
}

bool File::IsPlainFile()
{
    if (!isOpen())
        return Fail(kInvalidHandle);
    if (::GetFileType(NativeOf(handle_)) != FILE_TYPE_DISK)
        return Fail(kAccessDenied);
    return Succeed();
}

bool File::ReadAll(std::string& content, std::size_t most)
{
    content.clear();
    if (!isOpen())
        return Fail(kInvalidHandle);
    const HANDLE file = NativeOf(handle_);
    // A pipe or a console has no offsets: it is read as it comes.
    const bool sequential = ::GetFileType(file) != FILE_TYPE_DISK;
    char buffer[65536];
    for (std::int64_t offset = 0;;) {
        DWORD got = 0;
        bool read;
        if (sequential) {
            read = ::ReadFile(file, buffer, sizeof buffer, &got, nullptr) || ::GetLastError() == ERROR_BROKEN_PIPE;
        } else {
            read = ReadSome(file, offset, buffer, sizeof buffer, got);
        }
        if (!read) {
            content.clear();
            return Fail(LastError());
        }
        if (got == 0)
            return Succeed();
        if (got > most - content.size()) {
            content.clear();
            return Fail(kFileTooLarge);
        }
        content.append(buffer, got);
        offset += got;
    }
}

bool File::ReadAt(std::int64_t offset, std::size_t count, char* into, std::size_t& done)
{
    done = 0;
    if (!isOpen())
        return Fail(kInvalidHandle);
    while (done < count) {
        const std::size_t left = count - done;
        const DWORD piece = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD got = 0;
        if (!ReadSome(NativeOf(handle_), offset + static_cast<std::int64_t>(done), into + done, piece, got)) {
            done = 0;
            return Fail(LastError());
        }
        if (got == 0)
            break;
        done += got;
    }
    return Succeed();
}

bool File::Truncate(std::int64_t size)
{
    if (!isOpen())
        return Fail(kInvalidHandle);
    if (access_ != Access::ReadWrite)
        return Fail(kAccessDenied);
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    if (!::SetFileInformationByHandle(NativeOf(handle_), FileEndOfFileInfo, &end, sizeof end))
        return Fail(LastError());
    return Succeed();
}

bool File::Append(std::string_view bytes)
{
    if (!isOpen())
        return Fail(kInvalidHandle);
    if (access_ != Access::ReadWrite)
        return Fail(kAccessDenied);
    while (!bytes.empty()) {
        // Both halves of the offset all ones: at the end of the file as it is at that moment.
        OVERLAPPED atTheEnd{};
        atTheEnd.Offset = 0xFFFFFFFFu;
        atTheEnd.OffsetHigh = 0xFFFFFFFFu;
        const DWORD piece = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(NativeOf(handle_), bytes.data(), piece, &written, &atTheEnd))
            return Fail(LastError());
        if (written == 0)
            return Fail(kDiskFull);
        bytes.remove_prefix(written);
    }
    return Succeed();
}

bool File::Flush()
{
    if (!isOpen())
        return Fail(kInvalidHandle);
    if (!::FlushFileBuffers(NativeOf(handle_)))
        return Fail(LastError());
    return Succeed();
}

// The writer holds the file shared with no other writer, so the old end read here is what a
// failure puts back. No note is left beside the file: a writer killed in the middle of the
// change is not mended here.
bool File::ReplaceTailFrom(std::optional<std::int64_t> from, std::string_view bytes)
{
    std::int64_t size = 0;
    if (!Size(size))
        return false;
    const std::int64_t start = from.value_or(size);
    std::string removed;
    if (start < size && !ReadAt(start, static_cast<std::size_t>(size - start), removed))
        return false;
    if ((start >= size || Truncate(start)) && Append(bytes) && Flush())
        return Succeed();
    const unsigned error = error_;
    if (Truncate(start) && Append(removed))
        Flush();
    return Fail(error);
}

void File::TakeBackTornChange() {}

bool File::Close()
{
    if (!isOpen())
        return Fail(kInvalidHandle);
    if (!::CloseHandle(NativeOf(std::exchange(handle_, SystemHandle{}))))
        return Fail(LastError());
    return Succeed();
}

} // namespace platform::files
