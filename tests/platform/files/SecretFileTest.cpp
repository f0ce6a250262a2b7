#include "platform/files/SecretFile.h"

#include "platform/files/FileErrors.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::files {
namespace {

using namespace std::string_literals;
using testsupport::WriteFile;

class SecretFileTest : public testing::Test {
protected:
    // A file of the owner's alone, as a password file must be.
    std::string Private(const std::string& name, const std::string& content, mode_t mode = 0600)
    {
        const std::string path = folder_ / name;
        WriteFile(path, content);
        ::chmod(path.c_str(), mode);
        return path;
    }

    testsupport::TempDir folder_;
    std::string secret_ = "left over";
};

TEST_F(SecretFileTest, TakesTheFirstLineWithoutItsLineEnd)
{
    const struct {
        std::string content;
        std::string expected;
    } cases[] = {
        {"p4ss", "p4ss"},
        {"p4ss\n", "p4ss"},
        {"p4ss\r\n", "p4ss"},
        {"p4ss\r", "p4ss"},
        {"p4ss\nsecond line\n", "p4ss"},
        {"  spaces kept \t\r\nx", "  spaces kept \t"},
        {"Gr\xFC\xDF" "e\xC3\xA9\n", "Gr\xFC\xDF" "e\xC3\xA9"},
        {std::string(4096, 'p'), std::string(4096, 'p')},
        {std::string(4094, 'p') + "\r\n", std::string(4094, 'p')},
    };
    for (const auto& row : cases) {
        const std::string path = Private("password", row.content);
        const SecretFileRead read = ReadSecretLine(path, secret_);
        EXPECT_EQ(read.problem, SecretFileProblem::None) << testing::PrintToString(row.content);
        EXPECT_EQ(secret_, row.expected);
    }
}

TEST_F(SecretFileTest, RefusesWhatIsNoPrivateSmallFileOfText)
{
    const std::string fifo = folder_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = folder_ / "socket";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::chmod(socketPath.c_str(), 0600);
    const struct {
        std::string path;
        SecretFileProblem expected;
    } cases[] = {
        {"/dev/zero", SecretFileProblem::NotAFile},
        {"/dev/null", SecretFileProblem::NotAFile},
        {fifo, SecretFileProblem::NotAFile},
        {socketPath, SecretFileProblem::NotAFile},
        {folder_.path(), SecretFileProblem::NotAFile},
        {Private("large", std::string(4097, 'p')), SecretFileProblem::TooLarge},
        {Private("huge", std::string(50 * 1024 * 1024, 'p')), SecretFileProblem::TooLarge},
        {Private("zero-in-line", "pa\0ss\n"s), SecretFileProblem::HoldsZeroByte},
        {Private("zero-later", "pass\n\0"s), SecretFileProblem::HoldsZeroByte},
        {Private("empty", ""), SecretFileProblem::NoSecret},
        {Private("empty-line", "\npass\n"), SecretFileProblem::NoSecret},
        {Private("empty-crlf", "\r\n"), SecretFileProblem::NoSecret},
        {Private("group-reads", "pass", 0640), SecretFileProblem::OpenToOthers},
        {Private("others-read", "pass", 0604), SecretFileProblem::OpenToOthers},
        {Private("group-writes", "pass", 0620), SecretFileProblem::OpenToOthers},
        {Private("others-run", "pass", 0601), SecretFileProblem::OpenToOthers},
        {Private("everyone", "pass", 0666), SecretFileProblem::OpenToOthers},
    };
    for (const auto& row : cases) {
        secret_ = "left over";
        const SecretFileRead read = ReadSecretLine(row.path, secret_);
        EXPECT_EQ(read.problem, row.expected) << row.path;
        EXPECT_EQ(secret_, "") << row.path;
    }
    ::close(listener);
}

TEST_F(SecretFileTest, AMissingFileCannotBeOpened)
{
    const SecretFileRead missing = ReadSecretLine(folder_ / "nosuch", secret_);
    EXPECT_EQ(missing.problem, SecretFileProblem::CannotOpen);
    EXPECT_EQ(missing.error, kFileNotFound);
    const SecretFileRead below = ReadSecretLine(Private("file", "pass") + "/below", secret_);
    EXPECT_EQ(below.problem, SecretFileProblem::CannotOpen);
    EXPECT_EQ(below.error, kPathNotFound);
}

TEST_F(SecretFileTest, ThePathIsTakenAsItIsGiven)
{
    // No Windows path: a backslash is a byte of the name, and case counts.
    Private("back\\slash", "one");
    EXPECT_EQ(ReadSecretLine(folder_ / "back\\slash", secret_).problem, SecretFileProblem::None);
    EXPECT_EQ(secret_, "one");
    EXPECT_EQ(ReadSecretLine(folder_ / "BACK\\SLASH", secret_).problem, SecretFileProblem::CannotOpen);
}

} // namespace
} // namespace platform::files
