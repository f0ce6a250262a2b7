#include "app/rules/ThunderbirdBans.h"
#include "app/rules/ThunderbirdFilter.h"
#include "app/rules/ThunderbirdRule.h"
#include "tests/app/CheckedBan.h"
#include "platform/error/Error.h"
#include "platform/files/FileFaults.h"
#include "tests/support/Mounts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>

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

class ThunderbirdFaultTest : public testing::Test {
protected:
    void TearDown() override { faults::Clear(); }

    std::string Run(const std::string& address)
    {
        try {
            gorvane::rules::AddThunderbirdRule(folder_, testsupport::CheckedBan(address, gorvane::rules::BanClient::Thunderbird), {});
        } catch (const platform::Error& error) {
            return error.what();
        }
        return {};
    }

    testsupport::TempDir temp_;
    const std::string folder_ = temp_ / "Mail/pop.example.org";
    const std::string path_ = folder_ + "/msgFilterRules.dat";
};

// Each system call of one rewrite fails in turn, until the rewrite needs no more of them.
// After each, the file is the old one (or still missing) or the old one with the whole filter,
// nothing else is left in the folder, and the writer said which: an error exactly when the
// filter is not there.
TEST_F(ThunderbirdFaultTest, EachFailingCallLeavesTheOldFileOrTheNewOne)
{
    const std::string address = "spam@example.org";
    const std::optional<std::string> befores[] = {
        std::nullopt, "", *gorvane::rules::WithThunderbirdBanFilter("", "old@example.org")};
    for (const std::optional<std::string>& before : befores) {
        const std::string after = *gorvane::rules::WithThunderbirdBanFilter(before.value_or(""), address);
        for (const InOutFault& fault : kInOutFaults) {
            const int error = fault.error;
            int call = 0;
            for (;; ++call) {
                ASSERT_LT(call, 100) << "the rewrite never ends";
                std::filesystem::remove_all(folder_);
                std::filesystem::create_directories(folder_);
                if (before)
                    WriteFile(path_, *before);
                faults::Inject(faults::Step::Any, error, call);
                const std::string message = Run(address);
                const bool failedCall = !faults::Pending();
                faults::Clear();
                SCOPED_TRACE("call " + std::to_string(call) + ", errno " + std::to_string(error) + ", " + message);
                if (message.empty()) {
                    EXPECT_EQ(ReadFile(path_), after);
                } else {
                    EXPECT_EQ(message, fault.text);
                    if (before)
                        EXPECT_EQ(ReadFile(path_), *before);
                    else
                        EXPECT_FALSE(testsupport::PathExists(path_));
                }
                const auto left = std::distance(std::filesystem::directory_iterator(folder_),
                                                std::filesystem::directory_iterator());
                EXPECT_EQ(left, message.empty() || before ? 1 : 0);
                if (!failedCall) {
                    EXPECT_TRUE(message.empty());
                    break;
                }
            }
            // Making, writing, flushing and renaming the new file at the least.
            EXPECT_GE(call, 4);
        }
    }
}

// The same for a removal of the middle one of three filters: after each failing call the file
// holds all three or the two others, nothing is left beside it, and the remover said which.
TEST_F(ThunderbirdFaultTest, EachFailingCallOfARemovalLeavesTheOldFileOrTheNewOne)
{
    using gorvane::rules::ThunderbirdBanFilter;
    const std::string header = "version=\"9\"\nlogging=\"no\"\n";
    const std::string first = *ThunderbirdBanFilter("first@example.org", "\n");
    const std::string last = *ThunderbirdBanFilter("last@example.org", "\n");
    const std::string before = header + first + *ThunderbirdBanFilter("spam@example.org", "\n") + last;
    for (const InOutFault& fault : kInOutFaults) {
        const int error = fault.error;
        int call = 0;
        for (;; ++call) {
            ASSERT_LT(call, 100) << "the removal never ends";
            std::filesystem::remove_all(folder_);
            std::filesystem::create_directories(folder_);
            WriteFile(path_, before);
            faults::Inject(faults::Step::Any, error, call);
            std::string message;
            try {
                gorvane::rules::RemoveThunderbirdBans(folder_, {"spam@example.org"}, {});
            } catch (const platform::Error& failure) {
                message = failure.what();
            }
            const bool failedCall = !faults::Pending();
            faults::Clear();
            SCOPED_TRACE("call " + std::to_string(call) + ", errno " + std::to_string(error) + ", " + message);
            if (message.empty()) {
                EXPECT_EQ(ReadFile(path_), header + first + last);
            } else {
                EXPECT_EQ(message, fault.text);
                EXPECT_EQ(ReadFile(path_), before);
            }
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()),
                      1);
            if (!failedCall) {
                EXPECT_TRUE(message.empty());
                break;
            }
        }
        // Reading the old file twice, making, writing, flushing and renaming the new one.
        EXPECT_GE(call, 5);
    }
}

// A large file is copied piece by piece into the new one: a failure in the middle of the copy,
// reading the old file or writing the new, leaves the old file as it was and nothing beside it.
TEST_F(ThunderbirdFaultTest, FailureInTheMiddleOfALargeFileLeavesItWhole)
{
    std::string before = *gorvane::rules::WithThunderbirdBanFilter("", "first@example.org");
    while (before.size() < 20 * 1024 * 1024)
        before += gorvane::rules::ThunderbirdBanFilter("n" + std::to_string(before.size()) + "@example.org", "\n").value();
    std::filesystem::create_directories(folder_);
    WriteFile(path_, before);
    const struct {
        faults::Step step;
        int error;
        const char* message;
    } cases[] = {
        {faults::Step::WriteTemporary, ENOSPC, "Disk full"},
        {faults::Step::WriteTemporary, EIO, "I/O error 31"},
        {faults::Step::Read, EIO, "I/O error 31"},
    };
    for (const auto& c : cases) {
        // Forty pieces into the copy, well before its end.
        faults::Inject(c.step, c.error, 40);
        EXPECT_EQ(Run("spam@example.org"), c.message);
        EXPECT_FALSE(faults::Pending()) << "the copy ended before the fault";
        faults::Clear();
        EXPECT_TRUE(ReadFile(path_) == before) << c.message;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 1);
    }
    EXPECT_EQ(Run("spam@example.org"), "");
    EXPECT_TRUE(ReadFile(path_) == before + gorvane::rules::ThunderbirdBanFilter("spam@example.org", "\n").value());
}

// A disk too small for the old file and its copy at once: the copy fails where the disk fills
// up, and the old file is left as it was.
TEST_F(ThunderbirdFaultTest, FullDiskLeavesTheOldFile)
{
    if (!testsupport::MayMount())
        GTEST_SKIP() << testsupport::kCannotMount;
    const std::string disk = temp_ / "disk";
    std::filesystem::create_directories(disk);
    testsupport::SmallTmpfs tmpfs(disk, 30 * 1024 * 1024);
    ASSERT_TRUE(tmpfs.mounted());
    const std::string folder = disk + "/Mail/pop.example.org";
    std::filesystem::create_directories(folder);
    std::string before = *gorvane::rules::WithThunderbirdBanFilter("", "first@example.org");
    before.resize(20 * 1024 * 1024, '\n');
    WriteFile(folder + "/msgFilterRules.dat", before);
    try {
        gorvane::rules::AddThunderbirdRule(folder, testsupport::CheckedBan("spam@example.org", gorvane::rules::BanClient::Thunderbird), {});
        ADD_FAILURE() << "a full disk took the filter";
    } catch (const platform::Error& error) {
        EXPECT_STREQ(error.what(), "Disk full");
    }
    EXPECT_TRUE(ReadFile(folder + "/msgFilterRules.dat") == before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

} // namespace
} // namespace rulefiles
