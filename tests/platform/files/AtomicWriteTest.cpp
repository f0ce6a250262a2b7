#include "platform/files/AtomicWrite.h"

#include "platform/files/FileFaults.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::files {
namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

const std::string kOld = std::string("old\0\x1A\xFF", 6);

std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct stat LinkStatus(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

class AtomicWriteTest : public testing::Test {
protected:
    AtomicWriteTest()
    {
        std::filesystem::create_directories(folder_);
        WriteFile(path_, kOld);
    }
    ~AtomicWriteTest() override { faults::Clear(); }

    testsupport::TempDir temp_;
    const std::string folder_ = temp_ / "gorvane";
    const std::string path_ = folder_ + "/HKEY_CURRENT_USER.reg";
};

TEST_F(AtomicWriteTest, ReplacesTheContentWithTheGivenPermissions)
{
    for (unsigned mode : {0600u, 0644u}) {
        std::string content = "REGEDIT4\r\n" + std::to_string(mode);
        ASSERT_EQ(WriteAtomically(path_, content, mode), 0);
        EXPECT_EQ(ReadFile(path_), content);
        EXPECT_EQ(LinkStatus(path_).st_mode & 07777, mode);
        EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{"HKEY_CURRENT_USER.reg"});
    }
    ASSERT_EQ(WriteAtomically(folder_ + "/new.reg", "", 0600), 0);
    EXPECT_EQ(ReadFile(folder_ + "/new.reg"), "");
}

TEST_F(AtomicWriteTest, FailedStepLeavesTheOldFileAndNoTemporary)
{
    for (faults::Step step : {faults::Step::CreateTemporary, faults::Step::WriteTemporary,
                              faults::Step::FlushTemporary, faults::Step::Rename}) {
        faults::Inject(step, ENOSPC);
        EXPECT_EQ(WriteAtomically(path_, "new", 0600), ENOSPC) << static_cast<int>(step);
        EXPECT_EQ(ReadFile(path_), kOld);
        EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{"HKEY_CURRENT_USER.reg"});
    }
    EXPECT_EQ(WriteAtomically(temp_ / "nosuch/file.reg", "new", 0600), ENOENT);
}

// Content made piece by piece ends up whole; a failure of any piece, or of the maker itself,
// leaves the old file and no temporary, and the maker's own number comes back as it gave it.
TEST_F(AtomicWriteTest, ContentWrittenInPieces)
{
    const auto pieces = [](int count, int failWith) {
        return [count, failWith](const WritePiece& write) {
            for (int i = 0; i < count; ++i) {
                if (int error = write("piece " + std::to_string(i) + "\n"))
                    return error;
            }
            return failWith;
        };
    };
    ASSERT_EQ(WriteAtomically(path_, pieces(3, 0), 0640), 0);
    EXPECT_EQ(ReadFile(path_), "piece 0\npiece 1\npiece 2\n");
    EXPECT_EQ(LinkStatus(path_).st_mode & 07777, 0640u);
    WriteFile(path_, kOld);
    faults::Inject(faults::Step::WriteTemporary, EIO, 2);
    EXPECT_EQ(WriteAtomically(path_, pieces(5, 0), 0600), EIO);
    EXPECT_FALSE(faults::Pending());
    EXPECT_EQ(WriteAtomically(path_, pieces(2, 12345), 0600), 12345);
    EXPECT_EQ(ReadFile(path_), kOld);
    EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{"HKEY_CURRENT_USER.reg"});
}

// A link is the user's way of keeping the file elsewhere: it stays a link, and the file it
// leads to gets the content.
TEST_F(AtomicWriteTest, ReplacesTheFileThatALinkLeadsTo)
{
    std::filesystem::create_directories(temp_ / "elsewhere");
    const std::string target = temp_ / "elsewhere/settings.reg";
    WriteFile(target, kOld);
    const struct {
        const char* name;
        std::string linkTo;
    } cases[] = {
        {"absolute", target},
        {"relative", "../elsewhere/settings.reg"},
        {"chain", "link-to-link"},
    };
    ASSERT_EQ(::symlink("../elsewhere/settings.reg", (folder_ + "/link-to-link").c_str()), 0);
    for (const auto& row : cases) {
        std::filesystem::remove(path_);
        ASSERT_EQ(::symlink(row.linkTo.c_str(), path_.c_str()), 0);
        std::string content = std::string("through ") + row.name;
        ASSERT_EQ(WriteAtomically(path_, content, 0600), 0) << row.name;
        EXPECT_TRUE(S_ISLNK(LinkStatus(path_).st_mode)) << row.name;
        EXPECT_EQ(std::filesystem::read_symlink(path_), row.linkTo);
        EXPECT_EQ(ReadFile(target), content) << row.name;
        EXPECT_EQ(NamesIn(temp_ / "elsewhere"), std::vector<std::string>{"settings.reg"});
    }

    // A link to a file that is not there yet makes that file.
    std::filesystem::remove(target);
    ASSERT_EQ(WriteAtomically(path_, "first", 0600), 0);
    EXPECT_TRUE(S_ISLNK(LinkStatus(path_).st_mode));
    EXPECT_EQ(ReadFile(target), "first");

    // Links in a circle lead nowhere; nothing is written.
    std::filesystem::remove(path_);
    ASSERT_EQ(::symlink("HKEY_CURRENT_USER.reg", path_.c_str()), 0);
    EXPECT_EQ(WriteAtomically(path_, "lost", 0600), ELOOP);
    EXPECT_TRUE(S_ISLNK(LinkStatus(path_).st_mode));
}

TEST_F(AtomicWriteTest, RecognisesItsOwnTemporaryNames)
{
    const struct {
        const char* name;
        bool ours;
    } cases[] = {
        {".HKEY_CURRENT_USER.reg.gorvane-new.a1B2c3", true},
        {".Winrules.pmq.gorvane-new.XXXXXX", true},
        {"HKEY_CURRENT_USER.reg.gorvane-new.a1B2c3", false}, // not hidden
        {"..gorvane-new.a1B2c3", false},                      // no file's name
        {".HKEY_CURRENT_USER.reg.gorvane-new.a1B2c", false},  // too short
        {".HKEY_CURRENT_USER.reg.gorvane-new.a1B2c3d", false},
        {"HKEY_CURRENT_USER.reg.a1B2c3", false}, // a name anyone might give
        {".HKEY_CURRENT_USER.reg", false},
    };
    for (const auto& row : cases)
        EXPECT_EQ(IsTemporaryName(row.name), row.ours) << row.name;
}

// What a killed writer leaves behind goes at the next write in that folder; a temporary file
// that a writer still holds, and files that only look alike, stay.
TEST_F(AtomicWriteTest, RemovesStaleTemporariesOfItsOwn)
{
    const std::string stale[] = {".HKEY_CURRENT_USER.reg.gorvane-new.k1ll3d",
                                 ".other.reg.gorvane-new.0ld0ne"};
    const std::string kept[] = {"HKEY_CURRENT_USER.reg.k1ll3d", ".HKEY_CURRENT_USER.reg.gorvane-new.busy01",
                                "notes.txt"};
    for (const auto& name : stale)
        WriteFile(folder_ + "/" + name, "half a file");
    for (const auto& name : kept)
        WriteFile(folder_ + "/" + name, "keep");
    ASSERT_EQ(::mkdir((folder_ + "/.dir.reg.gorvane-new.folder").c_str(), 0700), 0);
    int busy = ::open((folder_ + "/" + kept[1]).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);

    ASSERT_EQ(WriteAtomically(folder_ + "/unrelated.reg", "new", 0600), 0);
    ::close(busy);
    EXPECT_EQ(NamesIn(folder_),
              (std::vector<std::string>{".HKEY_CURRENT_USER.reg.gorvane-new.busy01", ".dir.reg.gorvane-new.folder",
                                        "HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.k1ll3d", "notes.txt",
                                        "unrelated.reg"}));
    for (const auto& name : kept)
        EXPECT_EQ(ReadFile(folder_ + "/" + name), "keep");
}

} // namespace
} // namespace platform::files
