#include "app/rules/ThunderbirdRule.h"
#include "app/ban/BanText.h"
#include "tests/app/CheckedBan.h"

#include "platform/error/Error.h"
#include "tests/support/ForeignLock.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tests/support/WinePrefix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using gorvane::rules::AddThunderbirdRule;
using testsupport::ReadFile;
using testsupport::WriteFile;

const std::string kHeader = "version=\"9\"\nlogging=\"no\"\n";
const std::string kFilter = "name=\"Ban On spam@example.org\"\nenabled=\"yes\"\ntype=\"17\"\naction=\"Delete\"\n"
                            "condition=\"AND (from,contains,spam@example.org)\"\n";
const std::string kMoreFilter = "name=\"Ban On more@example.org\"\nenabled=\"yes\"\ntype=\"17\"\naction=\"Delete\"\n"
                                "condition=\"AND (from,contains,more@example.org)\"\n";

class ThunderbirdRuleTest : public testing::Test {
protected:
    ThunderbirdRuleTest() { std::filesystem::create_directories(account_); }

    // Runs the writer; the error's message, or empty on success.
    std::string Run(const std::string& address = "spam@example.org", const std::string& folder = {})
    {
        const gorvane::rules::BanCheck check = gorvane::rules::CheckBan(address, gorvane::rules::BanClient::Thunderbird);
        if (!check.ban)
            return gorvane::ban::RefusalText(check).toStdString();
        try {
            AddThunderbirdRule(folder.empty() ? account_ : folder, *check.ban, [this] { ++found_; });
        } catch (const platform::Error& error) {
            return error.what();
        }
        return {};
    }

    unsigned Permissions(const std::string& path) const
    {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0);
        return status.st_mode & 07777;
    }

    testsupport::TempDir home_;
    testsupport::ScopedEnvironment homeVariable_{"HOME", home_.path()};
    const std::string profile_ = home_ / ".thunderbird/x.default";
    const std::string account_ = profile_ + "/ImapMail/imap.example.org";
    const std::string file_ = account_ + "/msgFilterRules.dat";
    int found_ = 0;
};

TEST_F(ThunderbirdRuleTest, MissingFileIsMadeWithTheHeader)
{
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(ReadFile(file_), kHeader + kFilter);
    EXPECT_EQ(Permissions(file_), 0600u);
    EXPECT_EQ(found_, 1);
}

TEST_F(ThunderbirdRuleTest, ExistingFiltersAndPermissionsAreKept)
{
    const std::string before = kHeader + "name=\"Mine\"\nenabled=\"no\"\ntype=\"1\"\naction=\"Mark read\"\n"
                                         "condition=\"AND (subject,contains,x)\"\n";
    WriteFile(file_, before);
    ASSERT_EQ(::chmod(file_.c_str(), 0640), 0);
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(Run("more@example.org"), "");
    EXPECT_EQ(ReadFile(file_), before + kFilter + kMoreFilter);
    EXPECT_EQ(Permissions(file_), 0640u);
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(account_), std::filesystem::directory_iterator()), 1);
}

// A filter file kept elsewhere through a link is replaced where it is, and the link stays.
TEST_F(ThunderbirdRuleTest, LinkedFileIsReplacedWhereItIs)
{
    const std::string target = home_ / "elsewhere/filters";
    WriteFile(target, kHeader);
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    ASSERT_EQ(::symlink(target.c_str(), file_.c_str()), 0);
    EXPECT_EQ(Run(), "");
    struct stat link {};
    ASSERT_EQ(::lstat(file_.c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(ReadFile(target), kHeader + kFilter);
    EXPECT_EQ(Permissions(target), 0644u);
}

TEST_F(ThunderbirdRuleTest, WindowsPathOfAnAccountFolder)
{
    testsupport::WinePrefix prefix;
    const std::string account = prefix.InDriveC("Users/me/Thunderbird/Mail/pop.example.org");
    std::filesystem::create_directories(account);
    EXPECT_EQ(Run("spam@example.org", "C:\\users\\ME\\thunderbird\\Mail\\pop.example.org"), "");
    EXPECT_EQ(ReadFile(account + "/msgFilterRules.dat"), kHeader + kFilter);
}

TEST_F(ThunderbirdRuleTest, WrongFolderTouchesNothing)
{
    std::filesystem::create_directories(home_ / "Documents");
    WriteFile(home_ / "Documents/notes.txt", "");
    const std::string wrong[] = {home_ / "missing", profile_, home_ / "Documents"};
    for (const std::string& folder : wrong) {
        EXPECT_EQ(Run("spam@example.org", folder),
                  "I think you have selected the wrong directory. I couldn't find the Thunderbird account folder " +
                      folder);
        EXPECT_FALSE(testsupport::PathExists(folder + "/msgFilterRules.dat")) << folder;
    }
    EXPECT_EQ(found_, 0);

    // A folder of Thunderbird's elsewhere is known by its summaries or its filter file.
    const std::string custom = home_ / "Mailboxes";
    std::filesystem::create_directories(custom);
    WriteFile(custom + "/INBOX.msf", "");
    EXPECT_EQ(Run("spam@example.org", custom), "");
    EXPECT_EQ(Run("more@example.org", custom), "");
    EXPECT_EQ(ReadFile(custom + "/msgFilterRules.dat"), kHeader + kFilter + kMoreFilter);
}

// Thunderbird would write its own filters over the new one when it ends.
TEST_F(ThunderbirdRuleTest, RunningThunderbirdRefusesAndTouchesNothing)
{
    const std::string refused = "Close Thunderbird first. It writes its filters anew when it ends, and would leave "
                                "out a filter added while it runs";
    const std::string parentLock = profile_ + "/.parentlock";
    WriteFile(parentLock, "");
    {
        testsupport::ForeignLock thunderbird(parentLock, testsupport::ForeignLock::Kind::Exclusive,
                                             testsupport::ForeignLock::Mechanism::ProcessRecord);
        ASSERT_TRUE(thunderbird.held());
        EXPECT_EQ(Run(), refused);
        EXPECT_FALSE(testsupport::PathExists(file_));
    }
    WriteFile(file_, kHeader);
    const std::string lock = profile_ + "/lock";
    ASSERT_EQ(::symlink(("127.0.0.1:+" + std::to_string(::getpid())).c_str(), lock.c_str()), 0);
    EXPECT_EQ(Run(), refused);
    EXPECT_EQ(ReadFile(file_), kHeader);
    EXPECT_EQ(found_, 0);

    // An account folder kept outside the profiles is refused while any profile is in use.
    const std::string custom = home_ / "Mailboxes";
    WriteFile(custom + "/INBOX.msf", "");
    EXPECT_EQ(Run("spam@example.org", custom), "");
    WriteFile(home_ / ".thunderbird/profiles.ini", "[Profile0]\nIsRelative=1\nPath=x.default\n");
    EXPECT_EQ(Run("spam@example.org", custom), refused);
    EXPECT_EQ(ReadFile(custom + "/msgFilterRules.dat"), kHeader + kFilter);
    // So is one that lies in a folder named Mail that is no listed profile's: another
    // program's ~/Mail, or the store that the profile's Mail links to, given where it is.
    const std::string disk = home_ / "disk";
    ASSERT_EQ(::symlink((disk + "/Mail").c_str(), (profile_ + "/Mail").c_str()), 0);
    for (const std::string& store : {home_ / "Mail/Local Folders", disk + "/Mail/Local Folders"}) {
        WriteFile(store + "/Inbox.msf", "");
        EXPECT_EQ(Run("spam@example.org", store), refused) << store;
        EXPECT_FALSE(testsupport::PathExists(store + "/msgFilterRules.dat")) << store;
    }

    // A lock link left by a Thunderbird that is gone keeps nothing out.
    std::filesystem::remove(lock);
    ASSERT_EQ(::symlink("127.0.0.1:+999999999", lock.c_str()), 0);
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(ReadFile(file_), kHeader + kFilter);
}

// A folder reached through a link is the profile's all the same: a running Thunderbird is seen
// through the link to the account folder, a link above the profile and a link inside it, with
// no profiles.ini to list the profile.
TEST_F(ThunderbirdRuleTest, RunningThunderbirdIsSeenThroughLinks)
{
    const std::string refused = "Close Thunderbird first. It writes its filters anew when it ends, and would leave "
                                "out a filter added while it runs";
    const std::string store = home_ / "store";
    std::filesystem::create_directories(store + "/pop.example.org");
    std::filesystem::create_directories(profile_ + "/Mail");
    ASSERT_EQ(::symlink(account_.c_str(), (home_ / "tbmail").c_str()), 0);
    ASSERT_EQ(::symlink(profile_.c_str(), (home_ / "tb").c_str()), 0);
    ASSERT_EQ(::symlink(store.c_str(), (profile_ + "/Mail/store").c_str()), 0);
    const struct {
        const char* what;
        std::string folder; // as the user gives it
        std::string real;   // where the filter file is
    } folders[] = {
        {"a link to the account folder", home_ / "tbmail", account_},
        {"a link to the profile", home_ / "tb/ImapMail/imap.example.org", account_},
        {"a link in the profile's Mail", profile_ + "/Mail/store/pop.example.org", store + "/pop.example.org"},
    };
    const std::string lock = profile_ + "/lock";
    const std::string parentLock = profile_ + "/.parentlock";
    WriteFile(parentLock, "");
    for (const auto& folder : folders) {
        SCOPED_TRACE(folder.what);
        const std::string file = folder.real + "/msgFilterRules.dat";
        const std::string before = kHeader + "name=\"Mine\"\nenabled=\"yes\"\n";
        WriteFile(file, before);
        std::filesystem::remove(lock);
        ASSERT_EQ(::symlink(("127.0.0.1:+" + std::to_string(::getpid())).c_str(), lock.c_str()), 0);
        EXPECT_EQ(Run("spam@example.org", folder.folder), refused);
        EXPECT_EQ(ReadFile(file), before);
        std::filesystem::remove(lock);
        {
            testsupport::ForeignLock thunderbird(parentLock, testsupport::ForeignLock::Kind::Exclusive,
                                                 testsupport::ForeignLock::Mechanism::ProcessRecord);
            ASSERT_TRUE(thunderbird.held());
            EXPECT_EQ(Run("spam@example.org", folder.folder), refused);
            EXPECT_EQ(ReadFile(file), before);
        }
        // A lock left by a Thunderbird that is gone, and no lock at all, keep nothing out.
        ASSERT_EQ(::symlink("127.0.0.1:+999999999", lock.c_str()), 0);
        EXPECT_EQ(Run("spam@example.org", folder.folder), "");
        std::filesystem::remove(lock);
        EXPECT_EQ(Run("more@example.org", folder.folder), "");
        EXPECT_EQ(ReadFile(file), before + kFilter + kMoreFilter);
        std::filesystem::remove(file);
    }
    EXPECT_EQ(found_, 6);

    // A link to a folder of the profile's ImapMail is an account folder before it holds anything.
    EXPECT_EQ(Run("spam@example.org", home_ / "tbmail"), "");
    EXPECT_EQ(ReadFile(account_ + "/msgFilterRules.dat"), kHeader + kFilter);
}

// A file far larger than any text file the program reads whole gets its filter after every one
// of its bytes, through a link, with its permissions.
TEST_F(ThunderbirdRuleTest, LargeFileKeepsEveryByte)
{
    std::string before = kHeader;
    for (int n = 0; before.size() < 20 * 1024 * 1024; ++n) {
        before += "name=\"Filter " + std::to_string(n) + "\"\nenabled=\"yes\"\ntype=\"17\"\naction=\"Move to folder\"\n"
                  "actionValue=\"mailbox://nobody@Local%20Folders/F" + std::to_string(n % 97) + "\"\n"
                  "condition=\"OR (subject,contains,n" + std::to_string(n) + ") OR (from,is,\\\"x\\\")\"\n";
    }
    const std::string target = home_ / "elsewhere/filters";
    WriteFile(target, before);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(::symlink(target.c_str(), file_.c_str()), 0);
    EXPECT_EQ(Run(), "");
    const std::string after = ReadFile(target);
    EXPECT_EQ(after.size(), before.size() + kFilter.size());
    EXPECT_TRUE(after == before + kFilter) << "the file's bytes changed";
    EXPECT_EQ(Permissions(target), 0640u);
    struct stat link {};
    ASSERT_EQ(::lstat(file_.c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home_ / "elsewhere"), std::filesystem::directory_iterator()),
              1);
}

// Thunderbird stops reading a file where it finds no value for a name, and a value that ends
// in the middle of an escape would take in whatever came after it: a filter added to either
// would never be read.
TEST_F(ThunderbirdRuleTest, DamagedFileIsLeftAlone)
{
    const std::string damaged[] = {
        kHeader + "name=\"Mine\"\nnonsense\nenabled=\"yes\"\n",
        kHeader + "name=\"Mine\"\nenabled=",
        kHeader + "name=\"ends in \\",
    };
    for (const std::string& before : damaged) {
        WriteFile(file_, before);
        EXPECT_EQ(Run(), "Thunderbird's filter file is damaged: Thunderbird stops reading it before its end, and "
                         "would never read a filter added there, so no rule was written");
        EXPECT_EQ(ReadFile(file_), before);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(account_), std::filesystem::directory_iterator()), 1);
}

TEST_F(ThunderbirdRuleTest, RefusalsLeaveTheFileWhole)
{
    WriteFile(file_, kHeader);
    struct Case {
        std::string address;
        std::string message;
    } cases[] = {
        {"spam@example.org\\\\\\",
         "Thunderbird can't read a filter for an address that ends in a backslash, so no rule was written"},
        {"spam@example.org\nname=\"x\"",
         "The address holds a line break, a tab or another control character (U+000A), so no rule was written"},
        {std::string("spam\0@example.org", 17),
         "The address holds a line break, a tab or another control character (U+0000), so no rule was written"},
        // Thunderbird's reader ends the file at a byte that UTF-8 never has.
        {"spam\xFF@example.org", "The address is not UTF-8 text (byte 0xFF), so no rule was written"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.address), c.message);
    ASSERT_EQ(::chmod(file_.c_str(), 0444), 0);
    EXPECT_EQ(Run(), "File access denied");
    EXPECT_EQ(ReadFile(file_), kHeader);
    try {
        AddThunderbirdRule("", testsupport::CheckedBan("spam@example.org", gorvane::rules::BanClient::Thunderbird), {});
        ADD_FAILURE() << "no folder, yet written";
    } catch (const platform::Error& error) {
        EXPECT_STREQ(error.what(), "No Thunderbird account folder is set in Options");
    }
}

} // namespace

// Another writer that keeps the account folder locked past the wait leaves the file as it was,
// and the refusal says the file is in use rather than giving an error number.
TEST_F(ThunderbirdRuleTest, AFolderKeptLockedPastTheWaitIsInUse)
{
    WriteFile(file_, kHeader);
    testsupport::ForeignLock writer(account_, testsupport::ForeignLock::Kind::Exclusive);
    ASSERT_TRUE(writer.held());
    EXPECT_EQ(Run(), "The file " + file_ + " is in use by another program. Try again when it is closed");
    EXPECT_EQ(ReadFile(file_), kHeader);
}
