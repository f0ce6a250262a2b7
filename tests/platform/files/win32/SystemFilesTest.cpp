// Files on Windows: the system's share modes keep other openers out, its error numbers come
// through as the rule writers report them, writes go to the end as it stands, and names are
// UTF-8 whatever the system's code page.
#include "platform/files/AtomicWrite.h"
#include "platform/files/File.h"
#include "platform/files/SecretFile.h"
#include "platform/files/WinPath.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace platform::files {
namespace {

namespace fs = std::filesystem;
using Access = File::Access;
using Share = File::Share;

class SystemFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("gorvane-files-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // The path in UTF-8, as the program holds it.
    std::string PathOf(const std::string& name) const
    {
        const auto text = (folder_ / fs::path(std::u8string(name.begin(), name.end()))).u8string();
        return std::string(text.begin(), text.end());
    }

    std::string Make(const std::string& name, const std::string& content) const
    {
        std::ofstream(folder_ / fs::path(std::u8string(name.begin(), name.end())), std::ios::binary) << content;
        return PathOf(name);
    }

    static std::string Content(File& file)
    {
        std::string content;
        EXPECT_TRUE(file.ReadAll(content)) << file.error();
        return content;
    }

    fs::path folder_;
};

TEST_F(SystemFilesTest, ShareModesKeepOtherOpenersOut)
{
    const std::string path = Make("rules.pmq", "old");
    const struct {
        Access firstAccess;
        Share firstShare;
        Access secondAccess;
        Share secondShare;
        unsigned expected;
    } rows[] = {
        {Access::ReadWrite, Share::None, Access::Read, Share::Any, kSharingViolation},
        {Access::Read, Share::None, Access::Read, Share::Any, kSharingViolation},
        {Access::Read, Share::Read, Access::Read, Share::Read, kNoError},
        {Access::Read, Share::Read, Access::ReadWrite, Share::Any, kSharingViolation},
        {Access::ReadWrite, Share::Read, Access::Read, Share::Any, kNoError},
        {Access::ReadWrite, Share::Read, Access::ReadWrite, Share::Any, kSharingViolation},
        {Access::ReadWrite, Share::Any, Access::ReadWrite, Share::Any, kNoError},
    };
    for (const auto& row : rows) {
        File first = File::Open(path, row.firstAccess, row.firstShare);
        ASSERT_TRUE(first.isOpen()) << first.error();
        File second = File::Open(path, row.secondAccess, row.secondShare);
        EXPECT_EQ(second.error(), row.expected) << static_cast<int>(row.firstShare) << " then "
                                                << static_cast<int>(row.secondShare);
        EXPECT_EQ(second.isOpen(), row.expected == kNoError);
    }
}

TEST_F(SystemFilesTest, FailuresCarryTheWindowsNumbers)
{
    const std::string readOnly = Make("locked.txt", "x");
    ::SetFileAttributesW(fs::path(std::u8string(readOnly.begin(), readOnly.end())).c_str(), FILE_ATTRIBUTE_READONLY);
    const struct {
        std::string path;
        Access access;
        unsigned expected;
    } rows[] = {
        {PathOf("missing.txt"), Access::Read, kFileNotFound},
        {PathOf("no folder\\missing.txt"), Access::Read, kPathNotFound},
        {PathOf(""), Access::Read, kAccessDenied}, // the folder itself
        {readOnly, Access::ReadWrite, kAccessDenied},
        {readOnly, Access::Read, kNoError},
    };
    for (const auto& row : rows) {
        File file = File::Open(row.path, row.access, Share::Any);
        EXPECT_EQ(file.error(), row.expected) << row.path;
    }
    ::SetFileAttributesW(fs::path(std::u8string(readOnly.begin(), readOnly.end())).c_str(), FILE_ATTRIBUTE_NORMAL);

    File closed;
    EXPECT_FALSE(closed.Close());
    EXPECT_EQ(closed.error(), kInvalidHandle);
}

TEST_F(SystemFilesTest, AppendsGoToTheEndAsItStandsAndATailIsReplacedWhole)
{
    const std::string path = Make("Winrules.pmq", "one\r\n");
    File writer = File::Open(path, Access::ReadWrite, Share::Any);
    File other = File::Open(path, Access::ReadWrite, Share::Any);
    ASSERT_TRUE(writer.isOpen() && other.isOpen());
    EXPECT_TRUE(other.Append("two\r\n"));
    EXPECT_TRUE(writer.Append("three\r\n"));
    EXPECT_EQ(Content(writer), "one\r\ntwo\r\nthree\r\n");

    EXPECT_TRUE(writer.ReplaceTail(5, "2\r\n"));
    EXPECT_EQ(Content(writer), "one\r\n2\r\n");
    EXPECT_TRUE(writer.AppendAsOneChange("end\r\n"));
    std::string middle;
    EXPECT_TRUE(writer.ReadAt(5, 3, middle));
    EXPECT_EQ(middle, "2\r\n");
    std::int64_t size = 0;
    EXPECT_TRUE(writer.Size(size));
    EXPECT_EQ(size, 13);
    std::string content;
    EXPECT_FALSE(writer.ReadAll(content, 12));
    EXPECT_EQ(writer.error(), kFileTooLarge);

    File reader = File::Open(path, Access::Read, Share::Any);
    EXPECT_FALSE(reader.Append("x"));
    EXPECT_EQ(reader.error(), kAccessDenied);
    EXPECT_TRUE(reader.IsPlainFile());
}

TEST_F(SystemFilesTest, TheAtomicRewriteReplacesTheFileAndLeavesNoTemporary)
{
    const std::string path = Make("filters.dat", "old content");
    // One that a writer killed long ago left, and one that a writer is closing this moment.
    const std::string stale = Make(".filters.dat.gorvane-new.AAAAAA", "stale");
    const std::string fresh = Make(".filters.dat.gorvane-new.BBBBBB", "fresh");
    {
        const HANDLE handle = ::CreateFileW(fs::path(std::u8string(stale.begin(), stale.end())).c_str(),
                                            FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        FILETIME hourAgo{};
        ::GetSystemTimeAsFileTime(&hourAgo);
        ULARGE_INTEGER value{{hourAgo.dwLowDateTime, hourAgo.dwHighDateTime}};
        value.QuadPart -= 3600ULL * 10000000ULL;
        hourAgo = {value.LowPart, value.HighPart};
        ::SetFileTime(handle, nullptr, nullptr, &hourAgo);
        ::CloseHandle(handle);
    }

    ASSERT_EQ(WriteAtomically(path, "new content", 0600), 0);
    File file = File::Open(path, Access::Read, Share::Read);
    EXPECT_EQ(Content(file), "new content");
    EXPECT_FALSE(fs::exists(fs::path(std::u8string(stale.begin(), stale.end()))));
    EXPECT_TRUE(fs::exists(fs::path(std::u8string(fresh.begin(), fresh.end()))));
    std::size_t temporaries = 0;
    for (const auto& entry : fs::directory_iterator(folder_))
        temporaries += IsTemporaryName(entry.path().filename().string()) ? 1 : 0;
    EXPECT_EQ(temporaries, 1u) << "only the fresh one stays";

    // A file held shared with nobody cannot be replaced under its holder.
    EXPECT_NE(WriteAtomically(path, "third", 0600), 0);
    file.Close();
    EXPECT_EQ(WriteAtomically(PathOf("new.dat"), "made", 0600), 0);
    File made = File::Open(PathOf("new.dat"), Access::Read, Share::Any);
    EXPECT_EQ(Content(made), "made");
}

TEST_F(SystemFilesTest, NamesAreUtf8WhateverTheCodePage)
{
    const std::string name = "Gr\xc3\xbc\xc3\x9f" "e \xe2\x9c\x93.txt"; // "Grüße ✓.txt"
    ASSERT_EQ(WriteAtomically(PathOf(name), "text", 0600), 0);
    EXPECT_TRUE(fs::exists(folder_ / fs::path(L"Gr\u00fc\u00dfe \u2713.txt")));
    EXPECT_TRUE(FileExists(PathOf(name)));
    File file = File::OpenHostPath(PathOf(name), Access::Read, Share::Any);
    EXPECT_EQ(Content(file), "text");
}

TEST_F(SystemFilesTest, ASecretIsTheFirstLineOfAPlainFile)
{
    std::string secret;
    EXPECT_EQ(ReadSecretLine(Make("password", "s3cret\r\nsecond line"), secret).problem, SecretFileProblem::None);
    EXPECT_EQ(secret, "s3cret");

    const SecretFileRead missing = ReadSecretLine(PathOf("nothing"), secret);
    EXPECT_EQ(missing.problem, SecretFileProblem::CannotOpen);
    EXPECT_EQ(missing.error, kFileNotFound);
    EXPECT_EQ(secret, "");
    EXPECT_EQ(ReadSecretLine(PathOf(""), secret).problem, SecretFileProblem::NotAFile);
    EXPECT_EQ(ReadSecretLine(Make("empty", "\r\nx"), secret).problem, SecretFileProblem::NoSecret);
    EXPECT_EQ(ReadSecretLine(Make("zero", std::string("a\0b", 3)), secret).problem, SecretFileProblem::HoldsZeroByte);
    EXPECT_EQ(ReadSecretLine(Make("large", std::string(kMostSecretFileBytes + 1, 'a')), secret).problem,
              SecretFileProblem::TooLarge);
}

TEST_F(SystemFilesTest, ADriveThatIsNotThereNamesNothing)
{
    // Wine's prefix has C: and Z: only; Windows machines seldom have a Q: drive.
    EXPECT_EQ(HostPath("Q:\\PMAIL\\mail\\Winrules.pmq"), "");
    File file = File::Open("Q:\\PMAIL\\mail\\Winrules.pmq", Access::Read, Share::Any);
    EXPECT_EQ(file.error(), kPathNotFound);
    EXPECT_EQ(HostPath("C:\\PMAIL\\mail\\Winrules.pmq"), "C:\\PMAIL\\mail\\Winrules.pmq");
}

} // namespace
} // namespace platform::files
