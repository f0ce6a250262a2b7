#include "platform/shell/ShellExecute.h"

#include "tests/support/FakeDesktop.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

using platform::shell::ShellExecute;
using testing::ElementsAre;
using testing::IsEmpty;

class ShellExecuteTest : public testing::Test {
protected:
    ShellExecuteTest() { testsupport::WriteFile(file, "Hello\r\n"); }

    testsupport::TempDir folder;
    const std::string file = folder / "Gorvane.dat";
    testsupport::FakeDesktop desktop;
};

TEST_F(ShellExecuteTest, AFileWithADefaultProgramIsHandedToXdgOpenInItsFolder)
{
    desktop.SetFileType(file, "text/plain");
    desktop.SetDefault("text/plain", "org.example.Writer.desktop");

    EXPECT_EQ(ShellExecute("open", file, "--ignored", folder.path()), 42);

    ASSERT_EQ(desktop.detached().size(), 1u);
    const auto& started = desktop.detached()[0];
    EXPECT_EQ(started.program, "xdg-open");
    EXPECT_THAT(started.arguments, ElementsAre(file));
    EXPECT_EQ(started.workingDirectory, folder.path());
    ASSERT_EQ(desktop.waited().size(), 2u);
    EXPECT_THAT(desktop.waited()[0].arguments, ElementsAre("query", "filetype", file));
    EXPECT_THAT(desktop.waited()[1].arguments, ElementsAre("query", "default", "text/plain"));
}

// xdg-open ends with 4 when the type's program needs a terminal: nothing was opened.
TEST_F(ShellExecuteTest, AnOpenerThatEndsWithAFailureOpenedNothing)
{
    desktop.SetFileType(file, "text/plain");
    desktop.SetDefault("text/plain", "vim.desktop");
    desktop.MakeEndWith("xdg-open", 4);
    EXPECT_EQ(ShellExecute("open", file, "", folder.path()), 31);
    desktop.MakeEndWith("xdg-open", 0);
    EXPECT_EQ(ShellExecute("open", file, "", folder.path()), 42);
    ASSERT_EQ(desktop.detached().size(), 2u);
    EXPECT_GT(desktop.detached()[0].watchMs, 0) << "the opener's end is watched for";
}

TEST_F(ShellExecuteTest, TheVerbOpenIsTheOnlyOneKnown)
{
    desktop.SetFileType(file, "text/plain");
    desktop.SetDefault("text/plain", "org.example.Writer.desktop");

    EXPECT_EQ(ShellExecute("OPEN", file, "", ""), 42);
    EXPECT_EQ(ShellExecute("", file, "", ""), 42);
    EXPECT_EQ(ShellExecute("print", file, "", ""), 31);
    EXPECT_EQ(ShellExecute("edit", file, "", ""), 31);
    EXPECT_EQ(desktop.detached().size(), 2u);
}

TEST_F(ShellExecuteTest, AFileTypeWithoutADefaultProgramHasNoAssociation)
{
    desktop.SetFileType(file, "application/x-gorvane-data");
    EXPECT_EQ(ShellExecute("open", file, "", folder.path()), 31);

    // A type that cannot be told, or a query tool that is not installed, is no association either.
    desktop.SetFileType(file, "");
    EXPECT_EQ(ShellExecute("open", file, "", folder.path()), 31);
    desktop.MakeMissing("xdg-mime");
    EXPECT_EQ(ShellExecute("open", file, "", folder.path()), 31);

    EXPECT_THAT(desktop.detached(), IsEmpty());
}

TEST_F(ShellExecuteTest, WithoutXdgOpenNothingIsAssociated)
{
    desktop.SetFileType(file, "text/plain");
    desktop.SetDefault("text/plain", "org.example.Writer.desktop");
    desktop.MakeMissing("xdg-open");

    EXPECT_EQ(ShellExecute("open", file, "", folder.path()), 31);
}

TEST_F(ShellExecuteTest, AMissingFileOrFolderFailsBeforeAnythingIsAsked)
{
    EXPECT_EQ(ShellExecute("open", folder / "absent.dat", "", folder.path()), 2);
    EXPECT_EQ(ShellExecute("open", folder / "no such folder/absent.dat", "", ""), 3);
    EXPECT_EQ(ShellExecute("open", file + "/below a file", "", ""), 3);
    EXPECT_EQ(ShellExecute("open", "", "", ""), 2);
    EXPECT_EQ(ShellExecute("open", "C:\\PMAIL\\Gorvane.dat", "", ""), 2) << "a drive letter is no scheme";
    EXPECT_THAT(desktop.waited(), IsEmpty());
    EXPECT_THAT(desktop.detached(), IsEmpty());
}

TEST_F(ShellExecuteTest, AFileThatMayNotBeReadIsAccessDenied)
{
    const std::string locked = folder / "locked";
    testsupport::WriteFile(locked + "/inside.dat", "x");
    testsupport::WriteFile(folder / "unreadable.dat", "x");
    std::filesystem::permissions(folder / "unreadable.dat", std::filesystem::perms::none);
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    if (::access((folder / "unreadable.dat").c_str(), R_OK) == 0) {
        std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
        GTEST_SKIP() << "permissions do not bind this user";
    }

    EXPECT_EQ(ShellExecute("open", folder / "unreadable.dat", "", ""), 5);
    EXPECT_EQ(ShellExecute("open", locked + "/inside.dat", "", ""), 5);
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    EXPECT_THAT(desktop.detached(), IsEmpty());
}

TEST_F(ShellExecuteTest, ARelativeFileIsTakenFromTheGivenFolder)
{
    desktop.SetFileType(file, "text/plain");
    desktop.SetDefault("text/plain", "org.example.Writer.desktop");

    EXPECT_EQ(ShellExecute("open", "Gorvane.dat", "", folder.path() + "/"), 42);
    ASSERT_EQ(desktop.detached().size(), 1u);
    EXPECT_THAT(desktop.detached()[0].arguments, ElementsAre(file));
}

TEST_F(ShellExecuteTest, AWorkingFolderThatDoesNotExistIsNotPassedOn)
{
    desktop.SetFileType(file, "text/plain");
    desktop.SetDefault("text/plain", "org.example.Writer.desktop");

    EXPECT_EQ(ShellExecute("open", file, "", "C:\\PMAIL\\"), 42);
    ASSERT_EQ(desktop.detached().size(), 1u);
    EXPECT_TRUE(desktop.detached()[0].workingDirectory.empty());
}

TEST_F(ShellExecuteTest, FilesNamedInAnyScriptAreOpenedByTheirOwnName)
{
    const std::string inner = folder / "İndirilenler";
    const std::string named = inner + "/Café € 東京 😀.dat";
    testsupport::WriteFile(named, "x");
    desktop.SetFileType(named, "text/plain");
    desktop.SetDefault("text/plain", "org.example.Writer.desktop");

    EXPECT_EQ(ShellExecute("open", named, "", inner + "/"), 42);
    ASSERT_EQ(desktop.detached().size(), 1u);
    EXPECT_THAT(desktop.detached()[0].arguments, ElementsAre(named));
    EXPECT_EQ(desktop.detached()[0].workingDirectory, inner + "/");
}

TEST_F(ShellExecuteTest, AFileUrlOpensTheFileItNames)
{
    desktop.SetFileType(file, "text/plain");
    desktop.SetDefault("text/plain", "org.example.Writer.desktop");

    EXPECT_EQ(ShellExecute("open", "file://" + file, "", ""), 42);
    ASSERT_EQ(desktop.detached().size(), 1u);
    EXPECT_THAT(desktop.detached()[0].arguments, ElementsAre(file));
    EXPECT_EQ(ShellExecute("open", "file://" + folder / "absent.dat", "", ""), 2);
}

TEST(ShellExecuteUrl, ALinkGoesToXdgOpenWhenItsSchemeHasAProgram)
{
    struct Row {
        const char* url;
        const char* handlerType; // the type that has a default program; "" for none
        int expected;
    };
    const Row rows[] = {
        {"mailto:quillon@example.org", "x-scheme-handler/mailto", 42},
        {"MAILTO:quillon@example.org", "x-scheme-handler/mailto", 42},
        {"https://example.org/~quillon/", "x-scheme-handler/https", 42},
        {"https://example.org/", "text/html", 42},
        {"http://example.org/", "text/html", 42},
        {"http://example.org/", "", 31},
        {"mailto:quillon@example.org", "text/html", 31},
        {"mailto:quillon@example.org", "", 31},
        {"irc://irc.example.org/gorvane", "", 31},
        {"svn+ssh://example.org/repo", "x-scheme-handler/svn+ssh", 42},
    };
    for (const Row& row : rows) {
        testsupport::FakeDesktop desktop;
        if (*row.handlerType != '\0')
            desktop.SetDefault(row.handlerType, "org.example.Handler.desktop");

        EXPECT_EQ(ShellExecute("open", row.url, "", ""), row.expected) << row.url << " / " << row.handlerType;
        if (row.expected == 42) {
            ASSERT_EQ(desktop.detached().size(), 1u) << row.url;
            EXPECT_EQ(desktop.detached()[0].program, "xdg-open");
            EXPECT_THAT(desktop.detached()[0].arguments, ElementsAre(row.url));
        } else {
            EXPECT_THAT(desktop.detached(), IsEmpty()) << row.url;
        }
    }
}

TEST(ShellExecuteUrl, ALinkInAnyScriptReachesXdgOpenAsItIs)
{
    testsupport::FakeDesktop desktop;
    desktop.SetDefault("x-scheme-handler/mailto", "org.example.Mail.desktop");

    EXPECT_EQ(ShellExecute("open", "mailto:René.Ayşe@example.org", "", ""), 42);
    ASSERT_EQ(desktop.detached().size(), 1u);
    EXPECT_THAT(desktop.detached()[0].arguments, ElementsAre("mailto:René.Ayşe@example.org"));
}

} // namespace
