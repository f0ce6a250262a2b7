#include "platform/files/File.h"

#include "platform/files/FileFaults.h"
#include "tests/platform/files/ForeignLock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::files {
namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;
using Access = File::Access;
using Share = File::Share;

const std::string kOld = std::string("old rules\0\x1A\xFF", 13);

struct stat StatusOf(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

class FileReplaceTest : public testing::Test {
protected:
    FileReplaceTest()
    {
        std::filesystem::create_directories(folder_);
        WriteFile(path_, kOld);
        ::chmod(path_.c_str(), 0640);
    }
    ~FileReplaceTest() override { faults::Clear(); }

    testsupport::TempDir temp_;
    const std::string folder_ = temp_ / "mail";
    const std::string path_ = folder_ + "/Winrules.pmq";
};

TEST_F(FileReplaceTest, ReplacesContentKeepingPermissionsAndLock)
{
    for (Access access : {Access::Read, Access::ReadWrite}) {
        File file = File::Open(path_, access, Share::None);
        ASSERT_TRUE(file.isOpen()) << file.error();
        std::string content;
        ASSERT_TRUE(file.ReadAll(content));
        content += std::string(96, '\x01');
        ASSERT_TRUE(file.Replace(content)) << file.error();
        EXPECT_EQ(file.error(), kNoError);

        EXPECT_EQ(ReadFile(path_), content);
        EXPECT_EQ(StatusOf(path_).st_mode & 07777, 0640u);
        EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{"Winrules.pmq"});
        // The File now reads the new file, and still keeps others out of it.
        std::int64_t size = 0;
        ASSERT_TRUE(file.Size(size));
        EXPECT_EQ(size, static_cast<std::int64_t>(content.size()));
        std::string reread;
        ASSERT_TRUE(file.ReadAll(reread));
        EXPECT_EQ(reread, content);
        EXPECT_FALSE(filestest::CanLockExclusively(path_));
        EXPECT_TRUE(file.Close());
        EXPECT_TRUE(filestest::CanLockExclusively(path_));
    }
}

TEST_F(FileReplaceTest, ReplacesWithNothing)
{
    File file = File::Open(path_, Access::Read, Share::None);
    ASSERT_TRUE(file.Replace(""));
    EXPECT_EQ(ReadFile(path_), "");
    std::int64_t size = -1;
    ASSERT_TRUE(file.Size(size));
    EXPECT_EQ(size, 0);
}

TEST_F(FileReplaceTest, RefusesAReadOnlyFileForEveryUser)
{
    ::chmod(path_.c_str(), 0444);
    File file = File::Open(path_, Access::Read, Share::None);
    ASSERT_TRUE(file.isOpen());
    EXPECT_FALSE(file.Replace("new"));
    EXPECT_EQ(file.error(), kAccessDenied);
    EXPECT_EQ(ReadFile(path_), kOld);
    EXPECT_EQ(StatusOf(path_).st_mode & 07777, 0444u);
    EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{"Winrules.pmq"});
    std::string content;
    ASSERT_TRUE(file.ReadAll(content));
    EXPECT_EQ(content, kOld);
}

TEST_F(FileReplaceTest, FailedStepLeavesTheOldFileWhole)
{
    const struct {
        faults::Step step;
        int error;
        unsigned expected;
    } cases[] = {
        {faults::Step::CreateTemporary, EMFILE, kTooManyOpenFiles},
        {faults::Step::WriteTemporary, ENOSPC, kDiskFull},
        {faults::Step::FlushTemporary, EIO, kGeneralFailure},
        {faults::Step::Rename, EACCES, kAccessDenied},
    };
    for (const auto& row : cases) {
        File file = File::Open(path_, Access::Read, Share::None);
        ASSERT_TRUE(file.isOpen());
        faults::Inject(row.step, row.error);
        EXPECT_FALSE(file.Replace(kOld + "record"));
        EXPECT_EQ(file.error(), row.expected) << static_cast<int>(row.step);
        EXPECT_EQ(ReadFile(path_), kOld);
        EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{"Winrules.pmq"});
        std::string content;
        ASSERT_TRUE(file.ReadAll(content));
        EXPECT_EQ(content, kOld);
        EXPECT_FALSE(filestest::CanLockExclusively(path_));
        faults::Clear();
    }
}

TEST_F(FileReplaceTest, KeepsTheOwnerWhenRunAsRoot)
{
    // Root of a user namespace that maps no other user cannot either.
    if (::geteuid() != 0 || ::chown(path_.c_str(), 1234, 5678) != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    File file = File::Open(path_, Access::Read, Share::None);
    ASSERT_TRUE(file.Replace("new"));
    struct stat status = StatusOf(path_);
    EXPECT_EQ(status.st_uid, 1234u);
    EXPECT_EQ(status.st_gid, 5678u);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// Acts on the file system as another user for its lifetime; the process keeps its identity.
class FileSystemUser {
public:
    explicit FileSystemUser(uid_t user)
    {
        ::setfsgid(user);
        ::setfsuid(user);
        // Both calls answer with the value before; asking again tells whether the change took.
        active_ = static_cast<uid_t>(::setfsuid(user)) == user;
    }
    bool active() const { return active_; }
    ~FileSystemUser()
    {
        ::setfsuid(0);
        ::setfsgid(0);
    }
    FileSystemUser(const FileSystemUser&) = delete;
    FileSystemUser& operator=(const FileSystemUser&) = delete;

private:
    bool active_ = false;
};

TEST_F(FileReplaceTest, RenameDoesNotGetAroundAnotherUsersFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user on a folder open to all";
    // A folder anyone may write in, holding a file that only its owner may write.
    ::chmod(temp_.path().c_str(), 0755);
    ::chmod(folder_.c_str(), 0777);
    ::chmod(path_.c_str(), 0644);
    {
        FileSystemUser nobody(65534);
        if (!nobody.active())
            GTEST_SKIP() << "cannot act as user 65534 here";
        File file = File::Open(path_, Access::Read, Share::None);
        ASSERT_TRUE(file.isOpen()) << file.error();
        EXPECT_FALSE(file.Replace("taken over"));
        EXPECT_EQ(file.error(), kAccessDenied);
    }
    EXPECT_EQ(ReadFile(path_), kOld);
    EXPECT_EQ(StatusOf(path_).st_uid, 0u);
    EXPECT_EQ(NamesIn(folder_), std::vector<std::string>{"Winrules.pmq"});
}

} // namespace
} // namespace platform::files
