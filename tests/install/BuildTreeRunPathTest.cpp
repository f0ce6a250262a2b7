// The build tree's programs and libraries look for libraries only where their own lie or in
// absolute folders: an empty entry of a RUNPATH is the current folder, and a relative one a
// folder below it, where anyone's libssl.so.3 would be loaded.
#include "tests/install/ProcessRun.h"
#include "tests/install/RunPath.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

using installtest::RunPathOf;

const std::string kBin = GORVANE_BUILD_DIR "/bin";

bool SafeEntry(const std::string& entry)
{
    return entry.starts_with('/') || entry == "$ORIGIN" || entry.starts_with("$ORIGIN/") || entry == "${ORIGIN}" ||
           entry.starts_with("${ORIGIN}/");
}

TEST(BuildTreeRunPath, NoProgramOrLibraryOfTheBuildSearchesTheCurrentFolder)
{
    std::set<std::string> withSearchPath;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kBin)) {
        if (!entry.is_regular_file() || !installtest::IsElf(entry.path()))
            continue;
        const installtest::RunPath path = RunPathOf(entry.path());
        if (!path.found)
            continue;
        withSearchPath.insert(std::filesystem::relative(entry.path(), kBin));
        for (const std::string& part : path.entries)
            EXPECT_TRUE(SafeEntry(part)) << entry.path() << " searches \"" << part << "\"";
    }
    // The package's own pieces, which the install copies as they are, were among those read.
    for (const char* file : {"mailsend", "gorvane", "libgorvane_tls.so", "libwsock32.so", "libplatform_messages.so",
                             "libgorvane_keyring.so"})
        EXPECT_TRUE(withSearchPath.contains(file)) << file << " names no search path";
}

// What the search path is for: the programs find their libraries from wherever they are started.
TEST(BuildTreeRunPath, ProgramsStartFromAnotherFolder)
{
    testsupport::TempDir elsewhere;
    struct Start {
        const char* program;
        const char* argument;
    };
    for (const Start start : {Start{"mailsend", "--help"}, Start{"gorvane", "--version"}}) {
        const installtest::Finished run = installtest::RunToEnd(
            "sh", {"-c", "cd \"$1\" && exec \"$2\" \"$3\"", "sh", QString::fromStdString(elsewhere.path()),
                   QString::fromStdString(kBin + "/" + start.program), start.argument});
        EXPECT_EQ(run.exitCode, 0) << start.program << ": " << run.err;
    }
}

} // namespace
