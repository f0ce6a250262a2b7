#include "tests/app/rulefiles/RuleFileCheck.h"

#include "platform/error/Error.h"
#include "tests/support/Mounts.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace rulefiles {
namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

class RuleFileFullDiskTest : public testing::TestWithParam<Client> {};

// On a disk that fills up in the middle of the rule, the part that got written is taken back
// and the error given; once there is room again, the next rule starts where the old end was.
TEST_P(RuleFileFullDiskTest, FullDiskLeavesTheOldFile)
{
    if (!testsupport::MayMount())
        GTEST_SKIP() << testsupport::kCannotMount;
    const Client& client = GetParam();
    testsupport::TempDir temp;
    const std::string disk = temp / "disk";
    std::filesystem::create_directories(disk);
    testsupport::SmallTmpfs tmpfs(disk, 64 * 1024);
    ASSERT_TRUE(tmpfs.mounted());
    const std::string folder = disk + "/client";
    const std::string path = RuleFilePath(client, folder);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Just short of a page, so that the rule needs one more and only its start fits.
    const std::string before(4096 - 20, client.text ? 'x' : '\x07');
    WriteFile(path, before);
    ASSERT_TRUE(tmpfs.Fill("filler"));

    std::string windowsPath = folder + "/" + client.file;
    std::replace(windowsPath.begin() + static_cast<std::ptrdiff_t>(folder.size()), windowsPath.end(), '/', '\\');
    try {
        client.writer(folder, "spam@example.org", {});
        ADD_FAILURE() << "a full disk took the rule";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.what(), client.text ? std::string("Disk full") : "Cannot create file " + windowsPath);
    }
    EXPECT_EQ(ReadFile(path), before);

    std::filesystem::remove(disk + "/filler");
    client.writer(folder, "spam@example.org", {});
    EXPECT_EQ(ReadFile(path), before + RuleFor(client, "spam@example.org"));
}

// Taking a ban out needs no room: on a full disk it goes, the other bans stay whole, and the
// file is what it was before the ban was written.
TEST_P(RuleFileFullDiskTest, RemovalOnAFullDiskIsWhole)
{
    if (!testsupport::MayMount())
        GTEST_SKIP() << testsupport::kCannotMount;
    const Client& client = GetParam();
    testsupport::TempDir temp;
    const std::string disk = temp / "disk";
    std::filesystem::create_directories(disk);
    testsupport::SmallTmpfs tmpfs(disk, 64 * 1024);
    ASSERT_TRUE(tmpfs.mounted());
    const std::string folder = disk + "/client";
    const std::string path = RuleFilePath(client, folder);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::string before(4096 - 20, client.text ? 'x' : '\x07');
    WriteFile(path, before);
    client.writer(folder, "spam@example.org", {});
    client.writer(folder, "last@example.org", {});
    ASSERT_TRUE(tmpfs.Fill("filler"));
    try {
        client.remover(folder, {"spam@example.org"}, {});
    } catch (const platform::Error& error) {
        // Only the note beside the file needs room; without one the change is made all the same.
        ADD_FAILURE() << error.what();
    }
    EXPECT_EQ(ReadFile(path), before + RuleFor(client, "last@example.org"));
    client.remover(folder, {"last@example.org"}, {});
    EXPECT_EQ(ReadFile(path), before);
}

INSTANTIATE_TEST_SUITE_P(Clients, RuleFileFullDiskTest, testing::ValuesIn(kClients),
                         [](const testing::TestParamInfo<Client>& info) { return std::string(info.param.name); });

} // namespace
} // namespace rulefiles
