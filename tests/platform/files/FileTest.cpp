#include "platform/files/File.h"

#include "platform/files/FileFaults.h"
#include "tests/support/WinePrefix.h"
#include "tests/support/ForeignLock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {
namespace {

using testsupport::ForeignLock;
using testsupport::ReadFile;
using testsupport::WriteFile;
using Access = File::Access;
using Share = File::Share;

class FileTest : public testing::Test {
protected:
    FileTest()
    {
        WriteFile(rules_, "0123456789");
        WriteFile(prefix_.InDriveC("PMAIL/readonly.dat"), "keep");
        ::chmod(prefix_.InDriveC("PMAIL/readonly.dat").c_str(), 0444);
    }
    ~FileTest() override { faults::Clear(); }

    testsupport::WinePrefix prefix_;
    const std::string rules_ = prefix_.InDriveC("PMAIL/Mail/rules.dat");
};

TEST_F(FileTest, OpenReportsWindowsErrors)
{
    const struct {
        const char* path;
        Access access;
        unsigned expected;
    } cases[] = {
        {"C:\\PMAIL\\Mail\\nosuch.dat", Access::Read, kFileNotFound},
        {"C:\\PMAIL\\Mail\\nosuch.dat", Access::ReadWrite, kFileNotFound},
        {"C:\\PMAIL\\nosuch\\rules.dat", Access::Read, kPathNotFound},
        {"C:\\nosuch\\deeper\\rules.dat", Access::ReadWrite, kPathNotFound},
        {"Q:\\PMAIL\\Mail\\rules.dat", Access::Read, kPathNotFound},
        {"C:\\PMAIL\\Mail\\rules.dat\\x", Access::Read, kPathNotFound},
        {"C:\\PMAIL\\Mail", Access::Read, kAccessDenied},
        {"C:\\PMAIL\\Mail", Access::ReadWrite, kAccessDenied},
        {"C:\\PMAIL\\readonly.dat", Access::ReadWrite, kAccessDenied},
    };
    for (const auto& row : cases) {
        for (Share share : {Share::None, Share::Read, Share::Any}) {
            File file = File::Open(row.path, row.access, share);
            EXPECT_FALSE(file.isOpen()) << row.path;
            EXPECT_EQ(file.error(), row.expected) << row.path;
        }
    }
}

TEST_F(FileTest, ReadOnlyFileOpensForReading)
{
    File file = File::Open("c:\\pmail\\READONLY.dat", Access::Read, Share::None);
    ASSERT_TRUE(file.isOpen()) << file.error();
    EXPECT_EQ(file.error(), kNoError);
    EXPECT_EQ(file.hostPath(), prefix_.OnDrive('c', "PMAIL/readonly.dat"));
    std::string content;
    ASSERT_TRUE(file.ReadAll(content));
    EXPECT_EQ(content, "keep");
}

TEST_F(FileTest, ExclusiveLockElsewhereIsASharingViolation)
{
    ForeignLock other(rules_, ForeignLock::Kind::Exclusive);
    ASSERT_TRUE(other.held());
    for (Access access : {Access::Read, Access::ReadWrite}) {
        for (Share share : {Share::None, Share::Read}) {
            File file = File::Open("C:\\pmail\\mail\\rules.dat", access, share);
            EXPECT_FALSE(file.isOpen());
            EXPECT_EQ(file.error(), kSharingViolation);
        }
    }
}

TEST_F(FileTest, SharedLockElsewhereAdmitsOnlyReaders)
{
    ForeignLock other(rules_, ForeignLock::Kind::Shared);
    ASSERT_TRUE(other.held());
    File exclusive = File::Open("C:\\PMAIL\\Mail\\rules.dat", Access::Read, Share::None);
    EXPECT_FALSE(exclusive.isOpen());
    EXPECT_EQ(exclusive.error(), kSharingViolation);

    File shared = File::Open("C:\\PMAIL\\Mail\\rules.dat", Access::ReadWrite, Share::Read);
    ASSERT_TRUE(shared.isOpen()) << shared.error();
    EXPECT_TRUE(shared.Append("!"));
    EXPECT_EQ(ReadFile(rules_), "0123456789!");
}

// Whatever kind of lock another program holds, an open that it forbids is a sharing violation:
// a writer that shares reading keeps only the bytes that it may change from others, so
// readers that lock what they read stay in, and so do writers of the content before its end.
TEST_F(FileTest, LocksOfEveryKindElsewhere)
{
    using Kind = ForeignLock::Kind;
    using Mechanism = ForeignLock::Mechanism;
    const struct {
        const char* name;
        Kind kind;
        Mechanism mechanism;
        off_t start, length;
        // Whether each open gets in: Read/None, ReadWrite/None, Read/Read, ReadWrite/Read.
        bool opens[4];
    } cases[] = {
        {"flock shared", Kind::Shared, Mechanism::Flock, 0, 0, {false, false, true, true}},
        {"flock exclusive", Kind::Exclusive, Mechanism::Flock, 0, 0, {false, false, false, false}},
        {"record read lock", Kind::Shared, Mechanism::Record, 0, 0, {false, false, true, false}},
        {"record write lock", Kind::Exclusive, Mechanism::Record, 0, 0, {false, false, false, false}},
        {"process read lock", Kind::Shared, Mechanism::ProcessRecord, 0, 0, {false, false, true, false}},
        {"process write lock", Kind::Exclusive, Mechanism::ProcessRecord, 0, 0, {false, false, false, false}},
        {"read lock on the first bytes", Kind::Shared, Mechanism::ProcessRecord, 0, 4, {false, false, true, true}},
        {"write lock on the first bytes", Kind::Exclusive, Mechanism::Record, 0, 4, {false, false, false, true}},
        {"read lock past the end", Kind::Shared, Mechanism::Record, 20, 1, {false, false, true, false}},
    };
    const struct {
        Access access;
        Share share;
    } opens[] = {{Access::Read, Share::None}, {Access::ReadWrite, Share::None},
                 {Access::Read, Share::Read}, {Access::ReadWrite, Share::Read}};
    for (const auto& row : cases) {
        ForeignLock other(rules_, row.kind, row.mechanism, row.start, row.length);
        ASSERT_TRUE(other.held()) << row.name;
        for (int i = 0; i < 4; ++i) {
            File file = File::Open(rules_, opens[i].access, opens[i].share);
            EXPECT_EQ(file.isOpen(), row.opens[i]) << row.name << ", open " << i;
            EXPECT_EQ(file.error(), row.opens[i] ? kNoError : kSharingViolation) << row.name << ", open " << i;
        }
        for (Access access : {Access::Read, Access::ReadWrite})
            EXPECT_TRUE(File::Open(rules_, access, Share::Any).isOpen()) << row.name;
    }
}

TEST_F(FileTest, WritersThatShareReadingKeepEachOtherOut)
{
    File writer = File::Open(rules_, Access::ReadWrite, Share::Read);
    ASSERT_TRUE(writer.isOpen()) << writer.error();
    File second = File::Open(rules_, Access::ReadWrite, Share::Read);
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(second.error(), kSharingViolation);
    // Readers still read, locking or not, and a lock on what they read is still theirs.
    EXPECT_TRUE(File::Open(rules_, Access::Read, Share::Any).isOpen());
    EXPECT_TRUE(ForeignLock(rules_, ForeignLock::Kind::Shared).held());
    EXPECT_TRUE(ForeignLock(rules_, ForeignLock::Kind::Shared, ForeignLock::Mechanism::Record, 0, 10).held());
    EXPECT_FALSE(ForeignLock(rules_, ForeignLock::Kind::Shared, ForeignLock::Mechanism::Record, 10, 0).held());
    ASSERT_TRUE(writer.Close());
    EXPECT_TRUE(File::Open(rules_, Access::ReadWrite, Share::Read).isOpen());
}

TEST_F(FileTest, CuttingReachesOnlyBytesNoOtherHolds)
{
    ForeignLock reader(rules_, ForeignLock::Kind::Shared, ForeignLock::Mechanism::ProcessRecord, 5, 1);
    ASSERT_TRUE(reader.held());
    File writer = File::Open(rules_, Access::ReadWrite, Share::Read);
    ASSERT_TRUE(writer.isOpen()) << writer.error();
    EXPECT_TRUE(writer.Truncate(8));
    EXPECT_FALSE(writer.Truncate(4));
    EXPECT_EQ(writer.error(), kSharingViolation);
    EXPECT_EQ(ReadFile(rules_), "01234567");
}

TEST_F(FileTest, LocksHeldUntilClosed)
{
    File shared = File::Open(rules_, Access::Read, Share::Read);
    ASSERT_TRUE(shared.isOpen());
    EXPECT_FALSE(testsupport::CanLockExclusively(rules_));
    EXPECT_TRUE(ForeignLock(rules_, ForeignLock::Kind::Shared).held());
    EXPECT_TRUE(shared.Close());
    EXPECT_TRUE(testsupport::CanLockExclusively(rules_));

    File exclusive = File::Open(rules_, Access::Read, Share::None);
    ASSERT_TRUE(exclusive.isOpen());
    EXPECT_FALSE(ForeignLock(rules_, ForeignLock::Kind::Shared).held());
}

TEST_F(FileTest, ShareAnyOpensWhateverLockAnotherHolds)
{
    for (auto kind : {ForeignLock::Kind::Exclusive, ForeignLock::Kind::Shared}) {
        ForeignLock other(rules_, kind);
        ASSERT_TRUE(other.held());
        for (Access access : {Access::Read, Access::ReadWrite}) {
            File file = File::Open(rules_, access, Share::Any);
            ASSERT_TRUE(file.isOpen()) << file.error();
            EXPECT_EQ(file.error(), kNoError);
        }
    }
}

TEST_F(FileTest, ShareAnyKeepsNobodyOut)
{
    File reader = File::Open("C:\\PMAIL\\Mail\\rules.dat", Access::Read, Share::Any);
    ASSERT_TRUE(reader.isOpen()) << reader.error();
    EXPECT_TRUE(testsupport::CanLockExclusively(rules_));

    File writer = File::Open(rules_, Access::ReadWrite, Share::None);
    ASSERT_TRUE(writer.isOpen()) << writer.error();
    ASSERT_TRUE(writer.Append("!"));
    std::string bytes;
    ASSERT_TRUE(reader.ReadAt(8, 10, bytes));
    EXPECT_EQ(bytes, "89!");
}

TEST_F(FileTest, MovingHandsOverTheLockAndReleasesTheOldOne)
{
    std::string other = prefix_.InDriveC("PMAIL/other.dat");
    WriteFile(other, "");
    File first = File::Open(rules_, Access::Read, Share::None);
    File second = File::Open(other, Access::Read, Share::None);
    ASSERT_TRUE(first.isOpen() && second.isOpen());

    second = std::move(first);
    EXPECT_TRUE(testsupport::CanLockExclusively(other));
    EXPECT_FALSE(testsupport::CanLockExclusively(rules_));
    EXPECT_FALSE(first.isOpen());
    File third(std::move(second));
    EXPECT_FALSE(testsupport::CanLockExclusively(rules_));
    EXPECT_EQ(third.hostPath(), rules_);
}

TEST_F(FileTest, ReadsAtAnOffset)
{
    File file = File::Open(rules_, Access::Read, Share::Read);
    const struct {
        std::int64_t offset;
        std::size_t count;
        const char* expected;
    } cases[] = {
        {0, 3, "012"}, {3, 4, "3456"}, {8, 10, "89"}, {10, 4, ""}, {50, 4, ""}, {2, 0, ""},
    };
    for (const auto& row : cases) {
        std::string bytes = "stale";
        EXPECT_TRUE(file.ReadAt(row.offset, row.count, bytes));
        EXPECT_EQ(bytes, row.expected) << row.offset << "+" << row.count;
    }
    std::int64_t size = 0;
    EXPECT_TRUE(file.Size(size));
    EXPECT_EQ(size, 10);
}

TEST_F(FileTest, AppendsAtTheEndWhereverTruncateLeftIt)
{
    File file = File::Open(rules_, Access::ReadWrite, Share::Read);
    ASSERT_TRUE(file.isOpen());
    ASSERT_TRUE(file.Append("ab"));
    EXPECT_EQ(ReadFile(rules_), "0123456789ab");
    ASSERT_TRUE(file.Truncate(4));
    ASSERT_TRUE(file.Append("cd"));
    ASSERT_TRUE(file.Append(""));
    ASSERT_TRUE(file.Append("ef"));
    std::string content;
    ASSERT_TRUE(file.ReadAll(content));
    EXPECT_EQ(content, "0123cdef");
    std::int64_t size = 0;
    ASSERT_TRUE(file.Size(size));
    EXPECT_EQ(size, 8);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadFile(rules_), "0123cdef");
}

TEST_F(FileTest, ReadsTheWholeOfALargeFile)
{
    std::string large(200000, 'x');
    for (std::size_t i = 0; i < large.size(); i += 997)
        large[i] = static_cast<char>('a' + i % 26);
    WriteFile(rules_, large);
    File file = File::Open(rules_, Access::Read, Share::None);
    std::string content;
    ASSERT_TRUE(file.ReadAll(content));
    EXPECT_EQ(content, large);
}

TEST_F(FileTest, ReadsAPipeToItsEndAndNoFurtherThanAsked)
{
    // A pipe has no offsets to read at: what a shell gives as /dev/stdin, say. Each share is
    // tried, since a lock is taken on it as on any file.
    const struct {
        std::size_t written;
        std::size_t most;
        bool read;
    } cases[] = {{60000, SIZE_MAX, true}, {0, SIZE_MAX, true}, {20, 20, true}, {21, 20, false}};
    for (const auto& row : cases) {
        for (Share share : {Share::None, Share::Read, Share::Any}) {
            int ends[2];
            ASSERT_EQ(::pipe(ends), 0);
            // Less than the pipe holds, so that the write does not wait for a reader.
            const std::string written(row.written, 'p');
            ASSERT_EQ(::write(ends[1], written.data(), written.size()), static_cast<ssize_t>(written.size()));
            ::close(ends[1]);
            File file = File::OpenHostPath("/proc/self/fd/" + std::to_string(ends[0]), Access::Read, share);
            ::close(ends[0]);
            ASSERT_TRUE(file.isOpen()) << file.error();
            std::string content;
            EXPECT_EQ(file.ReadAll(content, row.most), row.read) << row.written;
            EXPECT_EQ(file.error(), row.read ? kNoError : kFileTooLarge);
            EXPECT_EQ(content, row.read ? written : "");
        }
    }
}

TEST_F(FileTest, AHostPathIsTakenAsExactlyItsBytes)
{
    const std::string folder = prefix_.InDriveC("PMAIL");
    WriteFile(folder + "/back\\slash.txt", "one name");
    File named = File::OpenHostPath(folder + "/back\\slash.txt", Access::Read, Share::Any);
    ASSERT_TRUE(named.isOpen()) << named.error();
    std::string content;
    ASSERT_TRUE(named.ReadAll(content));
    EXPECT_EQ(content, "one name");
    // Neither another case of a name nor a backslash as a separator finds a file.
    const struct {
        std::string path;
        unsigned error;
    } cases[] = {
        {folder + "/mail/rules.dat", kPathNotFound},
        {folder + "/Mail/RULES.DAT", kFileNotFound},
        {folder + "\\Mail\\rules.dat", kFileNotFound},
    };
    for (const auto& row : cases) {
        File file = File::OpenHostPath(row.path, Access::Read, Share::Any);
        EXPECT_FALSE(file.isOpen()) << row.path;
        EXPECT_EQ(file.error(), row.error) << row.path;
    }
}

TEST_F(FileTest, ReadOnlyAccessRefusesWrites)
{
    File file = File::Open(rules_, Access::Read, Share::Read);
    EXPECT_FALSE(file.Append("x"));
    EXPECT_EQ(file.error(), kAccessDenied);
    EXPECT_FALSE(file.Truncate(0));
    EXPECT_EQ(file.error(), kAccessDenied);
    std::int64_t size = 0;
    EXPECT_TRUE(file.Size(size));
    EXPECT_EQ(file.error(), kNoError);
    EXPECT_EQ(ReadFile(rules_), "0123456789");
}

TEST_F(FileTest, FailedAppendKeepsWhatWasWrittenBefore)
{
    File file = File::Open(rules_, Access::ReadWrite, Share::Read);
    faults::Inject(faults::Step::Append, ENOSPC, 1);
    EXPECT_TRUE(file.Append("first\r\n"));
    EXPECT_FALSE(file.Append("second\r\n"));
    EXPECT_EQ(file.error(), kDiskFull);
    EXPECT_EQ(ReadFile(rules_), "0123456789first\r\n");
    EXPECT_TRUE(file.Append("third\r\n"));
    EXPECT_EQ(ReadFile(rules_), "0123456789first\r\nthird\r\n");
}

TEST_F(FileTest, ClosedFileRefusesEveryCall)
{
    File file = File::Open(rules_, Access::ReadWrite, Share::None);
    ASSERT_TRUE(file.Close());
    EXPECT_FALSE(file.isOpen());
    std::string bytes;
    std::int64_t size = 0;
    EXPECT_FALSE(file.ReadAll(bytes));
    EXPECT_FALSE(file.Size(size));
    EXPECT_FALSE(file.Append("x"));
    EXPECT_FALSE(file.Flush());
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(file.error(), kInvalidHandle);
    EXPECT_EQ(ReadFile(rules_), "0123456789");
}

} // namespace
} // namespace platform::files
