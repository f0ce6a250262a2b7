/*
 * Checks how the mail clients' folders are found, from reading account names out of Thunderbird's
 * prefs to the whole search over a home and a Wine prefix. The prefs test works on lines in
 * memory. The search tests first lay out real files in temporary folders that HOME and WINEPREFIX
 * lead to, then call SearchClients, so the environment has to be set before the search. The last
 * test hands the search its own file functions, which count each call and pass it on to the real
 * ones.
 */
#include "app/options/ClientSearch.h"
#include "app/rules/ThunderbirdAccountNames.h"
#include "platform/files/TextLines.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tests/support/WinePrefix.h"

#include <gtest/gtest.h>
#include <filesystem>

namespace {

using gorvane::options::FoundFolder;
using gorvane::rules::BanClient;
using gorvane::rules::NamedAccount;
using testsupport::WriteFile;

// Holds just the three fields the tests compare, with the equality that EXPECT_EQ on vectors
// needs.
struct Found {
    BanClient client;
    std::string name;
    std::string folder;
    bool operator==(const Found&) const = default;
};

// Keeps the order of the search, so a comparison with the result checks the order as well as the
// content.
std::vector<Found> Plainly(const std::vector<FoundFolder>& folders)
{
    std::vector<Found> plain;
    for (const FoundFolder& folder : folders)
        plain.push_back({folder.client, folder.name, folder.folder});
    return plain;
}

// Each account is named as Thunderbird's own list names it, whatever its prefs hold of a name.
TEST(ThunderbirdAccountNames, EachAccountByItsOwnNameInTheAccountManagersOrder)
{
    const std::vector<std::string> prefs = platform::files::SplitTextLines(
        "# Mozilla User Preferences\n"
        "user_pref(\"mail.accountmanager.accounts\", \"account9,account3,account1,account4,account5\");\n"
        "user_pref(\"mail.accountmanager.defaultaccount\", \"account1\");\n"
        "user_pref(\"mail.account.account1.server\", \"server1\");\n"
        "user_pref(\"mail.server.server1.name\", \"Büro\");\n"
        "user_pref(\"mail.server.server1.directory-rel\", \"[ProfD]ImapMail/mail.example.org\");\n"
        "user_pref(\"mail.server.server1.directory\", \"/elsewhere/mail.example.org\");\n"
        // No name: its first identity's address.
        "  user_pref( \"mail.account.account3.server\" , \"server3\" ) ;\n"
        "user_pref(\"mail.account.account3.identities\", \"id7,id2\");\n"
        "user_pref(\"mail.identity.id7.useremail\", \"ann@example.net\");\n"
        "user_pref(\"mail.server.server3.directory\", \"/mail/ann\");\n"
        "user_pref(\"mail.server.server3.port\", 993);\n"
        // Neither: user@host.
        "user_pref(\"mail.account.account4.server\", \"server4\");\n"
        "user_pref(\"mail.server.server4.userName\", \"bob\");\n"
        "user_pref(\"mail.server.server4.hostname\", \"pop.example.com\");\n"
        "user_pref(\"mail.server.server4.directory-rel\", \"[ProfD]Mail/pop.example.com\");\n"
        // No folder yet: left out.
        "user_pref(\"mail.account.account5.server\", \"server5\");\n"
        "user_pref(\"mail.server.server5.name\", \"New\");\n"
        // Local Folders goes last wherever it stands.
        "user_pref(\"mail.account.account9.server\", \"server9\");\n"
        "user_pref(\"mail.server.server9.type\", \"none\");\n"
        "user_pref(\"mail.server.server9.name\", \"Local Folders\");\n"
        "user_pref(\"mail.server.server9.directory-rel\", \"[ProfD]Mail/Local Folders\");\n");
    // The prefs list accounts 9, 3, 1, 4, 5. The default, account1, moves to the front, account9
    // goes last for its type "none", and account5 drops out for want of a folder, which leaves 1,
    // 3, 4, 9. For server1 the relative folder wins over the absolute one, with [ProfD] replaced
    // by /p; server3 has only the absolute one, so that is used.
    const std::vector<NamedAccount> expected = {
        {"Büro", "/p/ImapMail/mail.example.org"},
        {"ann@example.net", "/mail/ann"},
        {"bob@pop.example.com", "/p/Mail/pop.example.com"},
        {"Local Folders", "/p/Mail/Local Folders"},
    };
    EXPECT_EQ(gorvane::rules::AccountsInPrefs(prefs, "/p", 16), expected);
    // The limit applies after the ordering: the first two accounts as the prefs list them would be
    // 9 and 3, but 1 and 3 are expected.
    EXPECT_EQ(gorvane::rules::AccountsInPrefs(prefs, "/p", 2),
              (std::vector<NamedAccount>{expected[0], expected[1]}));
    // An empty account list gives no accounts, not one with an empty name.
    EXPECT_TRUE(gorvane::rules::AccountsInPrefs({"user_pref(\"mail.accountmanager.accounts\", \"\");"}, "/p", 16).empty());
}

class ClientSearchTest : public testing::Test {
protected:
    ClientSearchTest() : home_("HOME", folder_ / "home") {}

    std::string Home(std::string_view rest) const { return folder_ / "home/" + std::string(rest); }

    // Must stay declared before home_, whose initialiser uses it: members are built in the order
    // of declaration and destroyed in reverse.
    testsupport::TempDir folder_;
    testsupport::ScopedEnvironment home_;
};

// The prefix named by WINEPREFIX gives Windows paths, which the rule writers map into it; the
// usual ~/.wine beside it gives host paths, which hold whatever WINEPREFIX says.
TEST_F(ClientSearchTest, WinePrefixesHoldTheirClientsWhereTheyInstall)
{
    testsupport::WinePrefix prefix;
    // The case on disk differs from the C:\PMAIL expected below, so the search has to match names
    // without regard to case and report its own spelling.
    WriteFile(prefix.InDriveC("pmail/MAIL/winrules.pmq"), std::string(96, '\0'));
    WriteFile(prefix.InDriveC("Program Files/Netscape/Users/ann/Mail/rules.dat"), "");
    WriteFile(prefix.InDriveC("Program Files/Netscape/Users/MyAccount/Mail/rules.dat"), "");
    // A folder without its rule file holds no client.
    std::filesystem::create_directories(prefix.InDriveC("Program Files/Netscape/Users/empty/Mail"));
    // With no filters.pce here, the only Eudora to be found is the one in ~/.wine.
    std::filesystem::create_directories(prefix.InDriveC("EUDORA"));

    WriteFile(Home(".wine/drive_c/EUDORA/filters.pce"), "");
    std::filesystem::create_directories(Home(".wine/dosdevices"));
    // The link's target is relative to dosdevices, so c: leads to ~/.wine/drive_c.
    std::filesystem::create_symlink("../drive_c", Home(".wine/dosdevices/c:"));

    // These clients have no account names, so name and folder are the same. Eudora stands last
    // because the folders of the WINEPREFIX prefix come before those of ~/.wine.
    const std::vector<Found> expected = {
        {BanClient::Pegasus, "C:\\PMAIL", "C:\\PMAIL"},
        {BanClient::Netscape, "C:\\Program Files\\Netscape\\Users\\MyAccount",
         "C:\\Program Files\\Netscape\\Users\\MyAccount"},
        {BanClient::Netscape, "C:\\Program Files\\Netscape\\Users\\ann", "C:\\Program Files\\Netscape\\Users\\ann"},
        {BanClient::Eudora, Home(".wine/dosdevices/c:/EUDORA"), Home(".wine/dosdevices/c:/EUDORA")},
    };
    EXPECT_EQ(Plainly(gorvane::options::SearchClients().folders), expected);

    // With WINEPREFIX unset, ~/.wine is the one prefix, and its folders are Windows paths.
    testsupport::ScopedEnvironment unset("WINEPREFIX", std::nullopt);
    EXPECT_EQ(Plainly(gorvane::options::SearchClients().folders),
              (std::vector<Found>{{BanClient::Eudora, "C:\\EUDORA", "C:\\EUDORA"}}));
}

// A home crowded with folders costs the search no more than its bound: it looks where the
// clients keep their files and never walks a folder, and still finds them there.
TEST_F(ClientSearchTest, AHomeOfThousandsOfFoldersCostsNoMoreThanTheBound)
{
    testsupport::WinePrefix prefix;
    // Of the 2000 Netscape users only u0 gets a rule file, below; the rest are there to tempt the
    // search into checking each one.
    for (int i = 0; i < 2000; ++i) {
        std::filesystem::create_directories(Home("folder" + std::to_string(i)));
        std::filesystem::create_directories(prefix.InDriveC("Program Files/Netscape/Users/u" + std::to_string(i) + "/Mail"));
    }
    WriteFile(prefix.InDriveC("Program Files/Netscape/Users/u0/Mail/rules.dat"), "");
    WriteFile(prefix.InDriveC("PMAIL/mail/Winrules.pmq"), "");
    std::string profiles;
    // 50 profiles of 500 accounts each make 25,000 accounts in the prefs. Only p0 is marked as the
    // default, which is why its first account is expected at the front.
    for (int i = 0; i < 50; ++i) {
        const std::string name = "p" + std::to_string(i);
        profiles += "[Profile" + std::to_string(i) + "]\nName=" + name + "\nIsRelative=1\nPath=" + name + "\n" +
                    (i == 0 ? "Default=1\n" : "");
        std::string prefs = "user_pref(\"mail.accountmanager.accounts\", \"";
        for (int a = 0; a < 500; ++a)
            prefs += (a ? ",account" : "account") + std::to_string(a);
        prefs += "\");\n";
        for (int a = 0; a < 500; ++a) {
            const std::string n = std::to_string(a);
            prefs += "user_pref(\"mail.account.account" + n + ".server\", \"server" + n + "\");\n"
                     "user_pref(\"mail.server.server" + n + ".name\", \"Account " + n + "\");\n"
                     "user_pref(\"mail.server.server" + n + ".directory-rel\", \"[ProfD]Mail/s" + n + "\");\n";
        }
        WriteFile(Home(".thunderbird/" + name + "/prefs.js"), prefs);
    }
    WriteFile(Home(".thunderbird/profiles.ini"), profiles);
    std::filesystem::create_directories(Home(".thunderbird/p0/Mail/s0"));
    // No prefs name these folders, so a search that listed ImapMail for accounts would meet them
    // all.
    for (int i = 0; i < 3000; ++i)
        std::filesystem::create_directories(Home(".thunderbird/p0/ImapMail/x" + std::to_string(i)));

    std::size_t checks = 0;
    const gorvane::options::SearchFiles real = gorvane::options::SystemFiles();
    gorvane::options::SearchFiles counted = real;
    // Each wrapper counts one per call, however much the call returns. They hold real and checks
    // by reference, so both must outlive the search.
    counted.readLines = [&](const std::string& path, std::vector<std::string>& lines) {
        ++checks;
        return real.readLines(path, lines);
    };
    counted.isFolder = [&](const std::string& path) { return ++checks, real.isFolder(path); };
    counted.isFile = [&](const std::string& path) { return ++checks, real.isFile(path); };
    counted.folders = [&](const std::string& path, std::size_t most) { return ++checks, real.folders(path, most); };
    counted.hostPathIn = [&](const std::string& wine, const std::string& path) {
        return ++checks, real.hostPathIn(wine, path);
    };
    const gorvane::options::FoundClients found = gorvane::options::SearchClients(counted);
    // One check for each folder in the home would already cost 2000.
    EXPECT_LE(checks, 300u);
    const std::vector<FoundFolder> accounts = found.Of(BanClient::Thunderbird);
    // Stops here on an empty list, since front() below needs at least one entry.
    ASSERT_FALSE(accounts.empty());
    EXPECT_EQ(accounts.front().name, "Account 0");
    EXPECT_EQ(accounts.front().folder, Home(".thunderbird/p0/Mail/s0"));
    // Eudora is absent because no filters.pce was written.
    EXPECT_EQ(found.Clients(), (std::vector<BanClient>{BanClient::Thunderbird, BanClient::Pegasus, BanClient::Netscape}));
}

} // namespace
