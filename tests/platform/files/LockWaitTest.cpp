// Opening a file that another program holds locked: waited for while it is held, for so long.
#include "platform/files/File.h"
#include "platform/files/LockWait.h"
#include "tests/support/ForeignLock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace platform::files {
namespace {

using testsupport::ForeignLock;
using namespace std::chrono_literals;

struct Row {
    const char* name;
    ForeignLock::Mechanism mechanism;
    File::Share share;
};

const Row kRows[] = {
    {"flock lock, writer that shares nothing", ForeignLock::Mechanism::Flock, File::Share::None},
    {"flock lock, writer that shares reading", ForeignLock::Mechanism::Flock, File::Share::Read},
    {"record lock, writer that shares nothing", ForeignLock::Mechanism::Record, File::Share::None},
    {"record lock, writer that shares reading", ForeignLock::Mechanism::Record, File::Share::Read},
    {"another process's record lock", ForeignLock::Mechanism::ProcessRecord, File::Share::Read},
};

TEST(LockWait, OpenWaitsForALockThatIsLetGo)
{
    testsupport::TempDir folder;
    const std::string path = folder / "rules";
    for (const Row& row : kRows) {
        testsupport::WriteFile(path, "kept");
        auto other = std::make_unique<ForeignLock>(path, ForeignLock::Kind::Exclusive, row.mechanism);
        ASSERT_TRUE(other->held()) << row.name;
        std::atomic<bool> opened{false};
        bool openedWhileHeld = true;
        std::thread release([&] {
            std::this_thread::sleep_for(300ms);
            openedWhileHeld = opened;
            other.reset();
        });
        // The wait is far longer than the lock is held, so only a wait that never ends fails it.
        File file = File::Open(path, File::Access::ReadWrite, row.share, 30s);
        opened = true;
        release.join();
        EXPECT_TRUE(file.isOpen()) << row.name << ": " << file.error();
        EXPECT_FALSE(openedWhileHeld) << row.name;
    }
}

TEST(LockWait, OpenGivesUpOnALockHeldPastTheWait)
{
    testsupport::TempDir folder;
    const std::string path = folder / "rules";
    testsupport::WriteFile(path, "kept");
    for (const Row& row : kRows) {
        ForeignLock other(path, ForeignLock::Kind::Exclusive, row.mechanism);
        ASSERT_TRUE(other.held()) << row.name;
        File file = File::Open(path, File::Access::ReadWrite, row.share, 100ms);
        EXPECT_FALSE(file.isOpen()) << row.name;
        EXPECT_EQ(file.error(), kSharingViolation) << row.name;
    }
}

// Only a lock is waited for: any other failure is the answer at once.
TEST(LockWait, OtherFailuresAreNotWaitedFor)
{
    testsupport::TempDir folder;
    const auto start = std::chrono::steady_clock::now();
    File file = File::Open(folder / "missing", File::Access::ReadWrite, File::Share::Read, 60s);
    EXPECT_EQ(file.error(), kFileNotFound);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << "the open waited for a file that is not there";

    int attempts = 0;
    RetryWhileLocked(60s, [&] { return ++attempts == 3; });
    EXPECT_EQ(attempts, 3);
}

} // namespace
} // namespace platform::files
