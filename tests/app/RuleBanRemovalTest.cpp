#include "app/rules/RuleBans.h"
#include "app/rules/RuleWriters.h"
#include "app/rules/ThunderbirdBans.h"
#include "app/rules/ThunderbirdFilter.h"
#include "app/rules/ThunderbirdRule.h"

#include "platform/error/Error.h"
#include "tests/app/CheckedBan.h"
#include "tests/support/ForeignLock.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tests/support/WinePrefix.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace gorvane::rules;
using testsupport::ReadFile;
using testsupport::WriteFile;

const std::string kHeader = "version=\"9\"\nlogging=\"no\"\n";

// A client's writer, listing and remover, and its file under a Wine prefix.
struct Client {
    const char* name;
    RuleAdded (*add)(const std::string&, const std::string&, const FileFound&);
    std::vector<FoundBan> (*list)(const std::string&);
    RulesRemoved (*remove)(const std::string&, const std::vector<std::string>&, const FileFound&);
    const char* directory;
    const char* hostFile; // below drive C:
    const char* ruleFile; // as the remover names it
    bool text;
};

// A writer called with the address checked for its client, as every caller checks it.
template <auto Add, BanClient client>
RuleAdded Checked(const std::string& folder, const std::string& address, const FileFound& fileFound)
{
    return Add(folder, testsupport::CheckedBan(address, client), fileFound);
}

const Client kClients[] = {
    {"Pegasus", Checked<AddPegasusRule, BanClient::Pegasus>, ListPegasusBans, RemovePegasusBans, "C:\\PMAIL", "PMAIL/mail/Winrules.pmq",
     "C:\\PMAIL\\mail\\Winrules.pmq", false},
    {"Eudora", Checked<AddEudoraRule, BanClient::Eudora>, ListEudoraBans, RemoveEudoraBans, "C:\\EUDORA", "EUDORA/filters.pce",
     "C:\\EUDORA\\filters.pce", true},
    {"Netscape", Checked<AddNetscapeRule, BanClient::Netscape>, ListNetscapeBans, RemoveNetscapeBans, "C:\\NS", "NS/Mail/rules.dat",
     "C:\\NS\\Mail\\rules.dat", true},
};

std::vector<std::string> Addresses(const std::vector<FoundBan>& bans)
{
    std::vector<std::string> addresses;
    for (const FoundBan& ban : bans)
        addresses.push_back(ban.address);
    return addresses;
}

std::size_t EntriesIn(const std::string& folder)
{
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

class RuleBanRemoval : public testing::TestWithParam<Client> {
protected:
    std::string HostFile() const { return prefix_.InDriveC(GetParam().hostFile); }
    std::string Folder() const { return std::filesystem::path(HostFile()).parent_path().string(); }

    void Add(const std::string& address) { GetParam().add(GetParam().directory, address, {}); }
    RulesRemoved Remove(const std::vector<std::string>& addresses)
    {
        return GetParam().remove(GetParam().directory, addresses, [this] { ++found_; });
    }
    std::string RemoveMessage(const std::vector<std::string>& addresses)
    {
        try {
            Remove(addresses);
        } catch (const platform::Error& error) {
            return error.what();
        }
        return {};
    }

    testsupport::WinePrefix prefix_;
    int found_ = 0;
};

// A ban taken out leaves the file as it was before the ban was written, byte for byte, whatever
// the user's rules around it and its line ends, also when the user wrote more after it.
TEST_P(RuleBanRemoval, BanTakenOutLeavesTheFileAsBefore)
{
    const struct {
        const char* what;
        std::string before;   // the file before the ban
        std::string later;    // what the user wrote after the ban
        std::string expected; // the file once the ban is out: before + later unless said
    } cases[] = {
        {"an empty file", "", "", ""},
        {"the user's rules before and after", "rule Mine\r\n", "rule Later\r\n", ""},
        {"line feeds alone", "rule Mine\nrule Two\n", "rule Later\n", ""},
        {"a last line without a line end", "rule Mine", "", ""},
        {"a mark with rules after it", "rule Mine\r\n\x1a" "after the mark\r\n", "", ""},
        {"closing end-of-file marks", "rule Mine\r\n\x1a\x1a", "", "rule Mine\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string expected =
            !GetParam().text || c.expected.empty() ? c.before + c.later : c.expected + c.later;
        WriteFile(HostFile(), c.before);
        Add("spam@example.org");
        WriteFile(HostFile(), ReadFile(HostFile()) + c.later);
        ASSERT_EQ(Addresses(GetParam().list(GetParam().directory)), std::vector<std::string>{"spam@example.org"});
        const RulesRemoved removed = Remove({"spam@example.org"});
        EXPECT_EQ(removed.path, GetParam().ruleFile);
        ASSERT_EQ(removed.removed.size(), 1u);
        EXPECT_EQ(removed.removed[0].address, "spam@example.org");
        EXPECT_EQ(ReadFile(HostFile()), expected);
        EXPECT_TRUE(GetParam().list(GetParam().directory).empty());
        EXPECT_EQ(EntriesIn(Folder()), 1u);
    }
}

// Bans taken out from among others leave those as they would be had the taken ones never been
// written; several go at once, and an address is matched as the client compares.
TEST_P(RuleBanRemoval, TheMiddleOnesGoAndTheOthersStay)
{
    const bool exact = !GetParam().text;
    const std::string mine = GetParam().text ? "rule Mine\r\n" : std::string("\x07\x00mine", 6);
    WriteFile(HostFile(), mine);
    for (const char* address : {"first@example.org", "second@example.org", "third@example.org", "last@example.org"}) {
        Add(address);
        if (std::string(address) == "first@example.org")
            WriteFile(HostFile(), ReadFile(HostFile()) + mine);
    }
    const RulesRemoved removed = Remove({"Second@Example.org", "third@example.org", "nobody@example.org"});
    const std::vector<std::string> expected =
        exact ? std::vector<std::string>{"third@example.org"}
              : std::vector<std::string>{"second@example.org", "third@example.org"};
    EXPECT_EQ(Addresses(removed.removed), expected);

    // The same file written without them.
    testsupport::WinePrefix other;
    WriteFile(other.InDriveC(GetParam().hostFile), mine);
    for (const char* address : {"first@example.org", "second@example.org", "last@example.org"}) {
        if (!exact && std::string(address) == "second@example.org")
            continue;
        GetParam().add(GetParam().directory, address, {});
        if (std::string(address) == "first@example.org")
            WriteFile(other.InDriveC(GetParam().hostFile), ReadFile(other.InDriveC(GetParam().hostFile)) + mine);
    }
    EXPECT_EQ(ReadFile(HostFile()), ReadFile(other.InDriveC(GetParam().hostFile)));
}

// Only Gorvane's own layout goes: a rule of the user's that names the address stays, and a file
// without a ban for the address is not written at all.
TEST_P(RuleBanRemoval, RulesGorvaneDidNotWriteStay)
{
    const std::string lookAlike = GetParam().text ? "rule From:Ban on spam@example.org\r\ntransfer Mine.mbx\r\n"
                                                  : std::string("\x01\x00\x00\x00\x03\x00spam@example.org", 22) +
                                                        std::string(74, '\0');
    WriteFile(HostFile(), lookAlike);
    ASSERT_EQ(::chmod(HostFile().c_str(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat(HostFile().c_str(), &before), 0);
    EXPECT_TRUE(Remove({"spam@example.org"}).removed.empty());
    EXPECT_EQ(ReadFile(HostFile()), lookAlike);
    struct stat after {};
    ASSERT_EQ(::stat(HostFile().c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(found_, 1);
}

// The change is made in place, as the append is: other names of the file, a link to it and a
// handle that another program holds open all see it, and the permissions stay.
TEST_P(RuleBanRemoval, ChangedInPlace)
{
    const std::string target = prefix_.path() + "/elsewhere";
    WriteFile(target, "");
    ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
    const std::string secondName = prefix_.path() + "/second";
    ASSERT_EQ(::link(target.c_str(), secondName.c_str()), 0);
    std::filesystem::create_directories(Folder());
    ASSERT_EQ(::symlink(target.c_str(), HostFile().c_str()), 0);
    Add("spam@example.org");
    const int handle = ::open(target.c_str(), O_RDONLY);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(Remove({"spam@example.org"}).removed.size(), 1u);
    EXPECT_EQ(ReadFile(secondName), "");
    struct stat status {};
    ASSERT_EQ(::fstat(handle, &status), 0);
    EXPECT_EQ(status.st_size, 0);
    EXPECT_EQ(status.st_nlink, 2u);
    EXPECT_EQ(status.st_mode & 07777, 0604u);
    ::close(handle);
    EXPECT_TRUE(std::filesystem::is_symlink(HostFile()));
}

// A file that another program keeps locked is left alone, and the error names it; once free,
// the removal goes through. A missing file holds no ban.
TEST_P(RuleBanRemoval, LockedFileIsInUseAndMissingFileHoldsNothing)
{
    EXPECT_TRUE(GetParam().list(GetParam().directory).empty());
    EXPECT_TRUE(Remove({"spam@example.org"}).removed.empty());
    EXPECT_EQ(found_, 0);
    WriteFile(HostFile(), "");
    Add("spam@example.org");
    const std::string before = ReadFile(HostFile());
    const std::string inUse =
        std::string("The file ") + GetParam().ruleFile + " is in use by another program. Try again when it is closed";
    {
        testsupport::ForeignLock other(HostFile(), testsupport::ForeignLock::Kind::Exclusive);
        ASSERT_TRUE(other.held());
        EXPECT_EQ(RemoveMessage({"spam@example.org"}), inUse);
        try {
            GetParam().list(GetParam().directory);
            ADD_FAILURE() << "a locked file was listed";
        } catch (const platform::Error& error) {
            EXPECT_EQ(error.what(), inUse);
        }
    }
    EXPECT_EQ(ReadFile(HostFile()), before);
    EXPECT_EQ(RemoveMessage({"spam@example.org"}), "");
    EXPECT_EQ(ReadFile(HostFile()), "");
}

TEST_P(RuleBanRemoval, ReadOnlyFileIsRefusedAsTheAppendRefusesIt)
{
    WriteFile(HostFile(), "");
    Add("spam@example.org");
    const std::string before = ReadFile(HostFile());
    ASSERT_EQ(::chmod(HostFile().c_str(), 0444), 0);
    EXPECT_EQ(RemoveMessage({"spam@example.org"}), GetParam().text ? std::string("File access denied")
                                                                   : std::string("Cannot create file ") +
                                                                         GetParam().ruleFile);
    EXPECT_EQ(ReadFile(HostFile()), before);
    // Reading it is fine.
    EXPECT_EQ(Addresses(GetParam().list(GetParam().directory)), std::vector<std::string>{"spam@example.org"});
}

INSTANTIATE_TEST_SUITE_P(Clients, RuleBanRemoval, testing::ValuesIn(kClients),
                         [](const testing::TestParamInfo<Client>& info) { return std::string(info.param.name); });

class ThunderbirdBanRemoval : public testing::Test {
protected:
    ThunderbirdBanRemoval() { std::filesystem::create_directories(account_); }

    std::string RemoveMessage(const std::vector<std::string>& addresses, const std::string& folder = {})
    {
        try {
            removed_ = RemoveThunderbirdBans(folder.empty() ? account_ : folder, addresses, [this] { ++found_; });
        } catch (const platform::Error& error) {
            return error.what();
        }
        return {};
    }

    testsupport::TempDir home_;
    testsupport::ScopedEnvironment homeVariable_{"HOME", home_.path()};
    const std::string profile_ = home_ / ".thunderbird/x.default";
    const std::string account_ = profile_ + "/ImapMail/imap.example.org";
    const std::string file_ = account_ + "/msgFilterRules.dat";
    RulesRemoved removed_;
    int found_ = 0;
};

// Taken out, a filter leaves the file as it was before it was written, but for the two things
// that the writer adds and nothing tells apart from the user's: the header of a file it made,
// and the line end after a last line without one.
TEST_F(ThunderbirdBanRemoval, FilterTakenOutLeavesTheFileAsBefore)
{
    const std::string mine = "name=\"Mine\"\nenabled=\"no\"\ntype=\"1\"\naction=\"Mark read\"\n"
                             "condition=\"AND (subject,contains,spam@example.org)\"\n";
    const std::string mineCrLf = "version=\"9\"\r\nlogging=\"no\"\r\nname=\"Mine\"\r\nenabled=\"no\"\r\n";
    const struct {
        const char* what;
        std::optional<std::string> before;
        std::string later; // a filter the user added after the ban
        std::string expected;
    } cases[] = {
        {"no file", std::nullopt, "", kHeader},
        {"an empty file", "", "", kHeader},
        {"the user's filters before and after", kHeader + mine, mine, kHeader + mine + mine},
        {"lines ended by CR LF", mineCrLf, "name=\"Later\"\r\n", mineCrLf + "name=\"Later\"\r\n"},
        {"a last line without a line end", kHeader + "name=\"Mine\"", "", kHeader + "name=\"Mine\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(file_);
        if (c.before)
            WriteFile(file_, *c.before);
        AddThunderbirdRule(account_, testsupport::CheckedBan("spam@example.org", BanClient::Thunderbird), {});
        WriteFile(file_, ReadFile(file_) + c.later);
        ASSERT_EQ(ListThunderbirdBans(account_).size(), 1u);
        EXPECT_EQ(RemoveMessage({"SPAM@example.org"}), "");
        ASSERT_EQ(removed_.removed.size(), 1u);
        EXPECT_EQ(removed_.removed[0].address, "spam@example.org");
        EXPECT_EQ(removed_.path, file_);
        EXPECT_EQ(ReadFile(file_), c.expected);
        EXPECT_TRUE(ListThunderbirdBans(account_).empty());
        EXPECT_EQ(EntriesIn(account_), 1u);
    }
}

// The middle ones of several go at once, the others stay as they were, and the file is
// replaced through a link, keeping its permissions.
TEST_F(ThunderbirdBanRemoval, SeveralGoAtOnceThroughALink)
{
    const std::string target = home_ / "elsewhere/filters";
    std::filesystem::create_directories(home_ / "elsewhere");
    WriteFile(target, kHeader);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(::symlink(target.c_str(), file_.c_str()), 0);
    for (const char* address : {"a@example.org", "b@example.org", "c@example.org", "d@example.org"})
        AddThunderbirdRule(account_, testsupport::CheckedBan(address, BanClient::Thunderbird), {});
    EXPECT_EQ(RemoveMessage({"b@example.org", "C@example.org"}), "");
    EXPECT_EQ(ReadFile(file_), kHeader + *ThunderbirdBanFilter("a@example.org", "\n") +
                                   *ThunderbirdBanFilter("d@example.org", "\n"));
    EXPECT_TRUE(std::filesystem::is_symlink(file_));
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    ASSERT_EQ(ListThunderbirdBans(account_).size(), 2u);
    EXPECT_EQ(ListThunderbirdBans(account_)[1].address, "d@example.org");
}

// Thunderbird would write its filters back over the change when it ends; a folder that is no
// account's is the wrong one; a filter file that another writer holds is in use.
TEST_F(ThunderbirdBanRemoval, RefusalsTouchNothing)
{
    AddThunderbirdRule(account_, testsupport::CheckedBan("spam@example.org", BanClient::Thunderbird), {});
    const std::string before = ReadFile(file_);
    WriteFile(home_ / ".thunderbird/profiles.ini", "[Profile0]\nName=x\nIsRelative=1\nPath=x.default\nDefault=1\n");
    ASSERT_EQ(::symlink(("127.0.0.1:+" + std::to_string(::getpid())).c_str(), (profile_ + "/lock").c_str()), 0);
    EXPECT_EQ(RemoveMessage({"spam@example.org"}),
              "Close Thunderbird first. It writes its filters anew when it ends, and would leave out a filter added "
              "while it runs");
    // Reading is fine while it runs.
    EXPECT_EQ(ListThunderbirdBans(account_).size(), 1u);
    std::filesystem::remove(profile_ + "/lock");
    EXPECT_EQ(RemoveMessage({"spam@example.org"}, profile_),
              "I think you have selected the wrong directory. I couldn't find the Thunderbird account folder " +
                  profile_);
    EXPECT_EQ(found_, 0);
    {
        testsupport::ForeignLock other(account_, testsupport::ForeignLock::Kind::Exclusive);
        ASSERT_TRUE(other.held());
        EXPECT_EQ(RemoveMessage({"spam@example.org"}),
                  "The file " + file_ + " is in use by another program. Try again when it is closed");
    }
    EXPECT_EQ(ReadFile(file_), before);
    // No folder set, and no file, list nothing.
    EXPECT_TRUE(ListThunderbirdBans("").empty());
    EXPECT_TRUE(ListThunderbirdBans(home_ / "nowhere").empty());
}

} // namespace
