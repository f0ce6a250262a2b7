#include "tests/app/rulefiles/RuleFileCheck.h"

#include "platform/error/Error.h"
#include "platform/files/File.h"
#include "platform/files/FileFaults.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace rulefiles {
namespace {

// Faults of the system's calls, and the text the writer reports for each.
struct InOutFault {
    int error;
    const char* text;
};
constexpr InOutFault kInOutFaults[] = {{EIO, "I/O error 31"}, {ENOSPC, "Disk full"}};

namespace faults = platform::files::faults;
using testsupport::ReadFile;
using testsupport::WriteFile;

class RuleFileFaultTest : public testing::TestWithParam<Client> {
protected:
    void TearDown() override { faults::Clear(); }

    // Runs the writer; the error's message, or empty on success.
    std::string Run(const std::string& address)
    {
        try {
            GetParam().writer(folder_, address, {});
        } catch (const platform::Error& error) {
            return error.what();
        }
        return {};
    }

    testsupport::TempDir temp_;
    const std::string folder_ = temp_ / "client";
    const std::string path_ = RuleFilePath(GetParam(), folder_);
};

// Each system call of one append fails in turn, until the append needs no more of them.
// After each, the file is the old one or the old one with the whole rule, and the writer said
// which: an error exactly when the rule is not there.
TEST_P(RuleFileFaultTest, EachFailingCallLeavesTheOldFileOrTheNewOne)
{
    const Client& client = GetParam();
    const std::string address = "spam@example.org";
    std::string windowsPath = folder_ + "/" + client.file;
    std::replace(windowsPath.begin() + static_cast<std::ptrdiff_t>(folder_.size()), windowsPath.end(), '/', '\\');
    std::vector<std::string> befores = {"", RuleFor(client, "old@example.org")};
    if (client.text) {
        befores.push_back("rule A\r\n\x1a\x1a");
        befores.push_back("rule A\r\n\x1a" "after the mark");
    }
    for (const std::string& before : befores) {
        // Only the end-of-file marks that end a text file give way to the rule.
        const std::string kept = client.text ? before.substr(0, before.find_last_not_of('\x1a') + 1) : before;
        for (const InOutFault& fault : kInOutFaults) {
            const int error = fault.error;
            int call = 0;
            for (;; ++call) {
                ASSERT_LT(call, 100) << "the append never ends";
                std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
                WriteFile(path_, before);
                faults::Inject(faults::Step::Any, error, call);
                std::string message = Run(address);
                bool failedCall = !faults::Pending();
                faults::Clear();
                std::string content = ReadFile(path_);
                SCOPED_TRACE("call " + std::to_string(call) + ", errno " + std::to_string(error) + ", " + message);
                if (message.empty()) {
                    EXPECT_EQ(content, kept + RuleFor(client, address));
                } else {
                    EXPECT_EQ(content, before);
                    if (client.text)
                        EXPECT_EQ(message, fault.text);
                    else
                        EXPECT_TRUE(message == "Cannot open file " + windowsPath ||
                                    message == "Cannot create file " + windowsPath);
                }
                EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(path_).parent_path()),
                                        std::filesystem::directory_iterator()),
                          1);
                if (!failedCall) {
                    EXPECT_TRUE(message.empty());
                    break;
                }
            }
            // Opening, locking, looking at the end, writing and flushing at the least.
            EXPECT_GE(call, 5);
        }
    }
}

// The same for a removal of the middle one of three bans, with the user's rules around them:
// after each failing call the file holds all three or the two others, and the remover said
// which.
TEST_P(RuleFileFaultTest, EachFailingCallOfARemovalLeavesTheOldFileOrTheNewOne)
{
    const Client& client = GetParam();
    const std::string mine = client.text ? "rule Mine\r\n" : std::string("\x07\x00mine", 6);
    const std::string first = RuleFor(client, "first@example.org");
    const std::string middle = RuleFor(client, "spam@example.org");
    const std::string last = RuleFor(client, "last@example.org");
    const std::string before = mine + first + middle + mine + last;
    const std::string after = mine + first + mine + last;
    for (const InOutFault& fault : kInOutFaults) {
        const int error = fault.error;
        int call = 0;
        for (;; ++call) {
            ASSERT_LT(call, 100) << "the removal never ends";
            std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
            WriteFile(path_, before);
            faults::Inject(faults::Step::Any, error, call);
            std::string message;
            try {
                client.remover(folder_, {"spam@example.org"}, {});
            } catch (const platform::Error& failure) {
                message = failure.what();
            }
            const bool failedCall = !faults::Pending();
            faults::Clear();
            SCOPED_TRACE("call " + std::to_string(call) + ", errno " + std::to_string(error) + ", " + message);
            // A note left by a failure that could not put the old end back is taken up by the
            // next writer that opens the file.
            ASSERT_TRUE(platform::files::File::Open(path_, platform::files::File::Access::ReadWrite,
                                                    platform::files::File::Share::Read)
                            .isOpen());
            EXPECT_EQ(ReadFile(path_), message.empty() ? after : before);
            if (!message.empty() && client.text) {
                EXPECT_EQ(message, fault.text);
            }
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(path_).parent_path()),
                                    std::filesystem::directory_iterator()),
                      1);
            if (!failedCall) {
                EXPECT_TRUE(message.empty());
                break;
            }
        }
        // Opening, locking, reading, writing the note, cutting, writing and flushing at the least.
        EXPECT_GE(call, 6);
    }
}

INSTANTIATE_TEST_SUITE_P(Clients, RuleFileFaultTest, testing::ValuesIn(kClients),
                         [](const testing::TestParamInfo<Client>& info) { return std::string(info.param.name); });

} // namespace
} // namespace rulefiles
