#include "tests/app/rulefiles/RuleFileCheck.h"

#include "platform/error/Error.h"
#include "tests/support/Mounts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace rulefiles {
namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

// The client's rule file on a small disk of its own, which a test fills when it wants.
class RuleFileFullDiskTest : public testing::TestWithParam<Client> {
protected:
    void SetUp() override
    {
        if (!testsupport::MayMount())
            GTEST_SKIP() << testsupport::kCannotMount;
        std::filesystem::create_directories(disk_);
        tmpfs_.emplace(disk_, 64 * 1024);
        ASSERT_TRUE(tmpfs_->mounted());
        std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
        WriteFile(path_, before_);
    }

    testsupport::TempDir temp_;
    const std::string disk_ = temp_ / "disk";
    std::optional<testsupport::SmallTmpfs> tmpfs_;
    const std::string folder_ = disk_ + "/client";
    const std::string path_ = RuleFilePath(GetParam(), folder_);
    // Just short of a page, so that a rule needs one more and only its start fits.
    const std::string before_ = std::string(4096 - 20, GetParam().text ? 'x' : '\x07');
};

// On a disk that fills up in the middle of the rule, the part that got written is taken back
// and the error given; once there is room again, the next rule starts where the old end was.
TEST_P(RuleFileFullDiskTest, FullDiskLeavesTheOldFile)
{
    const Client& client = GetParam();
    ASSERT_TRUE(tmpfs_->Fill("filler"));

    std::string windowsPath = folder_ + "/" + client.file;
    std::replace(windowsPath.begin() + static_cast<std::ptrdiff_t>(folder_.size()), windowsPath.end(), '/', '\\');
    try {
        client.writer(folder_, "spam@example.org", {});
        ADD_FAILURE() << "a full disk took the rule";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.what(), client.text ? std::string("Disk full") : "Cannot create file " + windowsPath);
    }
    EXPECT_EQ(ReadFile(path_), before_);

    std::filesystem::remove(disk_ + "/filler");
    client.writer(folder_, "spam@example.org", {});
    EXPECT_EQ(ReadFile(path_), before_ + RuleFor(client, "spam@example.org"));
}

// Taking a ban out needs no room: on a full disk it goes, the other bans stay whole, and the
// file is what it was before the ban was written.
TEST_P(RuleFileFullDiskTest, RemovalOnAFullDiskIsWhole)
{
    const Client& client = GetParam();
    client.writer(folder_, "spam@example.org", {});
    client.writer(folder_, "last@example.org", {});
    ASSERT_TRUE(tmpfs_->Fill("filler"));
    try {
        client.remover(folder_, {"spam@example.org"}, {});
    } catch (const platform::Error& error) {
        // Only the note beside the file needs room; without one the change is made all the same.
        ADD_FAILURE() << error.what();
    }
    EXPECT_EQ(ReadFile(path_), before_ + RuleFor(client, "last@example.org"));
    client.remover(folder_, {"last@example.org"}, {});
    EXPECT_EQ(ReadFile(path_), before_);
}

INSTANTIATE_TEST_SUITE_P(Clients, RuleFileFullDiskTest, testing::ValuesIn(kClients),
                         [](const testing::TestParamInfo<Client>& info) { return std::string(info.param.name); });

} // namespace
} // namespace rulefiles
