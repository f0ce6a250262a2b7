// The desktop's notification through the real D-Bus library, on a private session bus, to a
// notification service of the test's own that records each call.
#include "app/notify/DesktopNotices.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QProcess>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DesktopNoticeBusTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (const char* reason = std::getenv("GORVANE_NO_SESSION_BUS"))
            GTEST_SKIP() << reason;
    }

    // Starts the service; true once it owns its name.
    bool StartService()
    {
        service_.start("/usr/bin/python3", {QString::fromLatin1(NOTIFICATION_SERVER), QString::fromStdString(record_)});
        return service_.waitForReadyRead(10000) && service_.readLine().startsWith("ready");
    }

    ~DesktopNoticeBusTest() override
    {
        service_.kill();
        service_.waitForFinished(5000);
    }

    testsupport::TempDir folder_;
    const std::string record_ = folder_ / "calls.json";
    QProcess service_;
};

TEST_F(DesktopNoticeBusTest, ANoticeReachesTheServiceAndNoServiceCostsNoWait)
{
    // No owner of the name yet: the call returns at once, and nothing breaks.
    const auto before = std::chrono::steady_clock::now();
    gorvane::notify::TellOnDesktop("Sender banned", "nobody hears this");
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5)) << "well before any timeout";
    testsupport::RunFor(std::chrono::milliseconds(200));

    ASSERT_TRUE(StartService());
    gorvane::notify::TellOnDesktop("Sender banned",
                                   "spam@example.org is banned in Pegasus v2.54: the rule is in C:\\PMAIL\\mail\\Winrules.pmq.");
    ASSERT_TRUE(testsupport::RunUntil([&] { return !ReadAll(record_).empty(); }));
    EXPECT_EQ(ReadAll(record_), "{\"app\": \"Gorvane\", \"summary\": \"Sender banned\", \"body\": \"spam@example.org is "
                                "banned in Pegasus v2.54: the rule is in C:\\\\PMAIL\\\\mail\\\\Winrules.pmq.\"}\n");
}

} // namespace
