/*
 * Keeps a side file that records a change to the end of another file: the offset where it starts,
 * the bytes being added and the bytes they replace. File::ReplaceTailFrom writes it before
 * touching the file and removes it once the change is made or undone; File::TakeBackTornChange
 * reads it on a later open to undo a change cut short. Header and Read must agree on the layout,
 * one line of numbers and then both runs of bytes.
 */
#include "platform/files/TailNote.h"

#include "platform/files/FileFaults.h"
#include "platform/files/HostFolder.h"
#include "platform/files/posix/WriteAll.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace platform::files::tailnote {
namespace {

using faults::Step;

constexpr std::string_view kMagic = "gorvane tail note 1";
constexpr std::string_view kSuffix = ".gorvane-note";
// Far above any rule; a larger file by that name is none of ours.
constexpr std::size_t kMostNoteBytes = 16 * 1024 * 1024;

std::string Header(const Note& note)
{
    return std::string(kMagic) + " " + std::to_string(note.start) + " " + std::to_string(note.added.size()) + " " +
           std::to_string(note.removed.size()) + "\n";
}

// Takes one number and a single space after it off the front of text, so that repeated calls walk
// along the header. from_chars accepts a minus sign, hence the test for negatives.
bool ReadNumber(std::string_view& text, std::int64_t& value)
{
    const char* end = text.data() + text.size();
    auto [stop, failure] = std::from_chars(text.data(), end, value);
    if (failure != std::errc() || value < 0)
        return false;
    text.remove_prefix(static_cast<std::size_t>(stop - text.data()));
    if (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return true;
}

} // namespace

std::string PathFor(const std::string& hostPath)
{
    // Every name of the file shares one note: the one its links lead to.
    std::string target = hostPath;
    // realpath fails when the file does not exist; the path is then used as given.
    if (char* real = ::realpath(hostPath.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    auto slash = target.rfind('/');
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // "/srv/rules" gives "/srv/.rules" plus the suffix: a hidden file in the same folder.
    return HostFolder(target) + "/." + name + std::string(kSuffix);
}

int Write(const std::string& notePath, const Note& note)
{
    if (int error = faults::Take(Step::Note))
        return error;
    // O_TRUNC lets a new note replace a leftover one. The note holds bytes of the file itself, so
    // a newly created one is open to its owner alone.
    int fd = ::open(notePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0)
        return errno;
    int error = WriteAll(fd, Header(note) + note.added + note.removed);
    if (::close(fd) != 0 && !error && errno != EINTR)
        error = errno;
    if (error)
        ::unlink(notePath.c_str());
    return error;
}

std::optional<Note> Read(const std::string& notePath)
{
    int fd = ::open(notePath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // A read error or too many bytes empties the buffer, which then fails the kMagic test
        // below; a plain end of file keeps what was read.
        if (got <= 0 || bytes.size() + static_cast<std::size_t>(got) > kMostNoteBytes) {
            if (got != 0)
                bytes.clear();
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);

    std::string_view text = bytes;
    auto lineEnd = text.find('\n');
    if (!text.starts_with(kMagic) || lineEnd == std::string_view::npos)
        return std::nullopt;
    std::string_view numbers = text.substr(kMagic.size() + 1, lineEnd - kMagic.size() - 1);
    Note note;
    std::int64_t added = 0, removed = 0;
    if (!ReadNumber(numbers, note.start) || !ReadNumber(numbers, added) || !ReadNumber(numbers, removed) ||
        !numbers.empty())
        return std::nullopt;
    text.remove_prefix(lineEnd + 1);
    // A note cut short while being written fails here. With the numbers "100 3 2" exactly five
    // bytes must follow the line: three added, then two removed. Two non-negative 64-bit values
    // can't overflow the unsigned sum.
    if (text.size() != static_cast<std::uint64_t>(added) + static_cast<std::uint64_t>(removed))
        return std::nullopt;
    note.added = std::string(text.substr(0, static_cast<std::size_t>(added)));
    note.removed = std::string(text.substr(static_cast<std::size_t>(added)));
    return note;
}

void Remove(const std::string& notePath)
{
    // A note that stays by some failure does no harm: the next writer finds its change whole.
    ::unlink(notePath.c_str());
}

} // namespace platform::files::tailnote
