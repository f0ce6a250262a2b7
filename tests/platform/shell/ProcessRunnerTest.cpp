#include "platform/shell/ProcessRunner.h"

#include "tests/e2e/MailPeers.h"
#include "tests/e2e/VirtualDisplay.h"
#include "tests/support/TempDir.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

using platform::shell::ProcessRequest;
using platform::shell::ProcessResult;
using platform::shell::RunProcess;
using platform::shell::ScopedProcessRunner;

TEST(ProcessRunner, AScopedRunnerReplacesTheCurrentOneAndPutsItBack)
{
    int outerCalls = 0;
    int innerCalls = 0;
    ScopedProcessRunner outer([&](const ProcessRequest&) {
        ++outerCalls;
        return ProcessResult{true, 1, "outer"};
    });
    {
        ScopedProcessRunner inner([&](const ProcessRequest&) {
            ++innerCalls;
            return ProcessResult{true, 2, "inner"};
        });
        EXPECT_EQ(RunProcess({"anything", {}, {}, true}).output, "inner");
    }
    EXPECT_EQ(RunProcess({"anything", {}, {}, true}).output, "outer");
    EXPECT_EQ(outerCalls, 1);
    EXPECT_EQ(innerCalls, 1);
}

// The real runner, on a script of the test's own: every argument arrives whole, the working
// folder is honoured, and only standard output is collected.
TEST(ProcessRunner, TheRealRunnerPassesArgumentsWithoutAShell)
{
    testsupport::TempDir folder;
    const std::string script = folder / "print args";
    testsupport::WriteFile(script, "#!/bin/sh\n"
                                   "pwd\n"
                                   "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n"
                                   "echo noise >&2\n"
                                   "exit 3\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const std::string canonicalFolder = std::filesystem::canonical(folder.path()).string();

    const ProcessResult result = RunProcess({script, {"a b", "$HOME", "'quoted' \"too\"", ""}, folder.path(), true});

    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.output, canonicalFolder + "\n[a b]\n[$HOME]\n['quoted' \"too\"]\n[]\n");
}

TEST(ProcessRunner, TheRealRunnerReportsAProgramThatCannotStart)
{
    testsupport::TempDir folder;
    EXPECT_FALSE(RunProcess({folder / "absent", {}, {}, true}).started);
    EXPECT_FALSE(RunProcess({folder / "absent", {}, {}, false}).started);
}

// A script of the test's own that a watched run starts; it ends with `exit`.
std::string WatchedScript(const testsupport::TempDir& folder, const std::string& body)
{
    const std::string script = folder / "watched";
    testsupport::WriteFile(script, "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
}

// Runs the event loop until `done` holds or the guard runs out; whether it held.
bool RunLoopUntil(const std::function<bool()>& done, int guardMs = 10000)
{
    const QDeadlineTimer deadline(guardMs);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    poll.start(20);
    loop.exec();
    return done();
}

// An opener that fails at once (xdg-open's 4 when the editor needs a terminal) fails the run;
// one that ends well within the watch succeeds.
TEST(ProcessRunnerWatch, AProgramThatEndsWithinTheWatchIsJudgedByItsStatus)
{
    testsupport::TempDir folder;
    for (const int status : {4, 0}) {
        SCOPED_TRACE(status);
        const ProcessResult result =
            RunProcess({WatchedScript(folder, "exit " + std::to_string(status)), {}, {}, false, 2000});
        EXPECT_TRUE(result.started);
        EXPECT_TRUE(result.ended);
        EXPECT_EQ(result.exitCode, status);
        EXPECT_EQ(result.Succeeded(), status == 0);
    }
}

// An opener that stays (as long as the program it started) is a start: the run returns when the
// watch is over, the program goes on to its own end, a later failing status is not held against
// it, and no zombie is left once it ends.
TEST(ProcessRunnerWatch, AProgramStillRunningAfterTheWatchCountsAsStartedAndIsReaped)
{
    testsupport::TempDir folder;
    const std::string pidFile = folder / "pid";
    const std::string endFile = folder / "ended";
    const std::string script =
        WatchedScript(folder, "echo $$ > '" + pidFile + "'\nsleep 1\ntouch '" + endFile + "'\nexit 4");

    const QDeadlineTimer guard(8000);
    const ProcessResult result = RunProcess({script, {}, {}, false, 200});
    EXPECT_FALSE(guard.hasExpired()) << "the run waited for the program's end";
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.ended);
    EXPECT_TRUE(result.Succeeded());
    EXPECT_FALSE(std::filesystem::exists(endFile)) << "the watch lasted until the program's end";

    std::ifstream pidStream(pidFile);
    long pid = 0;
    ASSERT_TRUE(pidStream >> pid) << "the program did not start";
    const std::string proc = "/proc/" + std::to_string(pid);
    EXPECT_TRUE(RunLoopUntil([&] { return !std::filesystem::exists(proc); }))
        << "the program's process was never reaped";
    EXPECT_TRUE(std::filesystem::exists(endFile)) << "the program was stopped before its end";
}

// Under an X server of the test's own, this test program again with the one test below; the
// watched program clicks on its window while the watch runs.
TEST(ProcessRunnerWatch, UserInputWaitsUntilTheWatchIsOver)
{
    e2e::VirtualDisplay display;
    if (const std::string failed = display.Start(); !failed.empty())
        GTEST_SKIP() << failed;
    QProcessEnvironment environment = display.Environment();
    environment.insert("GORVANE_WATCH_UNDER_X", "1");
    const e2e::Finished run = e2e::RunToEnd(std::filesystem::read_symlink("/proc/self/exe").string(),
                                            {"--gtest_filter=ProcessRunnerUnderX.*"}, environment);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("[       OK ] ProcessRunnerUnderX.AClickDuringTheWatchArrivesAfterIt"), std::string::npos)
        << run.out << run.err;
}

class ClickCounter : public QWidget {
public:
    int clicks = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
};

TEST(ProcessRunnerUnderX, AClickDuringTheWatchArrivesAfterIt)
{
    if (qEnvironmentVariableIsEmpty("GORVANE_WATCH_UNDER_X"))
        GTEST_SKIP() << "run by ProcessRunnerWatch.UserInputWaitsUntilTheWatchIsOver on its own display";
    ClickCounter window;
    window.setGeometry(0, 0, 400, 300);
    window.show();
    ASSERT_TRUE(RunLoopUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));

    testsupport::TempDir folder;
    const std::string clicked = folder / "clicked";
    // The click reaches this program while the script sleeps on; it fails then, within the watch.
    const std::string script = WatchedScript(
        folder, "xdotool mousemove --sync 100 100 click 1 && touch '" + clicked + "'\nsleep 0.5\nexit 4");
    const ProcessResult result = RunProcess({script, {}, {}, false, 5000});
    ASSERT_TRUE(std::filesystem::exists(clicked)) << "xdotool could not click";
    EXPECT_TRUE(result.ended);
    EXPECT_FALSE(result.Succeeded());
    EXPECT_EQ(window.clicks, 0) << "a click was handled inside the watch";
    EXPECT_TRUE(RunLoopUntil([&] { return window.clicks == 1; })) << "the click was lost";
}

} // namespace
