#include "platform/files/AtomicWrite.h"

#include "tests/support/SystemCallFaults.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::files {
namespace {

namespace syscalls = testsupport::syscalls;
using testsupport::WriteFile;

bool IsFlush(const syscalls::Call& call)
{
    return call.name == "fsync" || call.name == "fdatasync";
}

bool IsRename(const syscalls::Call& call)
{
    return call.name == "rename" || call.name == "renameat" || call.name == "renameat2";
}

bool NamesTemporary(const syscalls::Call& call)
{
    return IsTemporaryName(std::filesystem::path(call.path).filename().string());
}

// The first call from `from` on that `matches` picks out.
template <typename Match>
std::optional<std::size_t> Find(const std::vector<syscalls::Call>& calls, std::size_t from, Match matches)
{
    for (std::size_t i = from; i < calls.size(); ++i)
        if (matches(calls[i]))
            return i;
    return std::nullopt;
}

std::string Listing(const std::vector<syscalls::Call>& calls)
{
    std::string text;
    for (const syscalls::Call& call : calls)
        text += call.name + " " + call.path + "\n";
    return text;
}

// A crash right after the rename must find the new content under the old name: the new file is
// on disk before it takes that name, and the name itself is on disk before the write returns.
// A link is followed, so it is the folder of the file it leads to that must be flushed.
TEST(AtomicWriteOrder, FlushesTheNewFileThenRenamesItThenFlushesItsFolder)
{
    struct Row {
        const char* what;
        bool throughLink;
    };
    for (const Row row : {Row{"a plain file", false}, Row{"a link into another folder", true}}) {
        SCOPED_TRACE(row.what);
        testsupport::TempDir temp;
        const std::string root = std::filesystem::canonical(temp.path()).string();
        std::filesystem::create_directories(root + "/settings");
        std::filesystem::create_directories(root + "/elsewhere");
        const std::string file = root + (row.throughLink ? "/elsewhere" : "/settings") + "/rules.dat";
        WriteFile(file, "old");
        std::string named = file;
        if (row.throughLink) {
            named = root + "/settings/rules.dat";
            std::filesystem::create_symlink(file, named);
        }
        const std::string folder = std::filesystem::path(file).parent_path().string();

        syscalls::Watch(root);
        const int error = WriteAtomically(named, "new", 0600);
        const std::vector<syscalls::Call> calls = syscalls::Stop();
        ASSERT_EQ(error, 0);
        SCOPED_TRACE(Listing(calls));

        const auto flushFile = Find(calls, 0, [](const syscalls::Call& call) { return IsFlush(call) && NamesTemporary(call); });
        ASSERT_TRUE(flushFile.has_value()) << "the new file is never flushed";
        EXPECT_FALSE(Find(calls, *flushFile + 1, [](const syscalls::Call& call) {
            return NamesTemporary(call) && (call.name == "write" || call.name == "pwrite" || call.name == "fchmod");
        })) << "the new file changes after it was flushed";

        const auto rename = Find(calls, 0, IsRename);
        ASSERT_TRUE(rename.has_value()) << "the new file is never renamed";
        EXPECT_GT(*rename, *flushFile) << "renamed before it was flushed";
        EXPECT_EQ(calls[*rename].path, file) << "renamed over something else than the file the link leads to";

        const auto flushFolder = Find(calls, 0, [&](const syscalls::Call& call) { return IsFlush(call) && call.path == folder; });
        ASSERT_TRUE(flushFolder.has_value()) << "the folder " << folder << " is never flushed";
        EXPECT_GT(*flushFolder, *rename) << "the folder is flushed before the rename";
    }
}

} // namespace
} // namespace platform::files
