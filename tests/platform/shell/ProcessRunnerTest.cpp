#include "platform/shell/ProcessRunner.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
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

} // namespace
