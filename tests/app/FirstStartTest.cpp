// The first start looks for the user's mail clients and chooses what it found, or says what to
// set up; a later start looks for nothing, and Options looks again each time it opens.
#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/options/OptionsDialog.h"
#include "app/options/StoredSettings.h"
#include "platform/registry/Store.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/ModalResult.h"
#include "tests/app/AppFixture.h"
#include "tests/app/FocusOrder.h"
#include "tests/support/EventLoop.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

namespace {

using gorvane::Program;
using testsupport::WriteFile;

constexpr const char* kTwoAccountsPrefs =
    "// Mozilla User Preferences\n"
    "user_pref(\"mail.accountmanager.accounts\", \"account2,account1\");\n"
    "user_pref(\"mail.accountmanager.defaultaccount\", \"account1\");\n"
    "user_pref(\"mail.account.account1.identities\", \"id1\");\n"
    "user_pref(\"mail.account.account1.server\", \"server1\");\n"
    "user_pref(\"mail.account.account2.server\", \"server2\");\n"
    "user_pref(\"mail.identity.id1.useremail\", \"me@example.org\");\n"
    "user_pref(\"mail.server.server1.directory-rel\", \"[ProfD]ImapMail/imap.example.org\");\n"
    "user_pref(\"mail.server.server1.hostname\", \"imap.example.org\");\n"
    "user_pref(\"mail.server.server1.name\", \"Work \\\"mail\\\"\");\n"
    "user_pref(\"mail.server.server1.type\", \"imap\");\n"
    "user_pref(\"mail.server.server2.directory-rel\", \"[ProfD]Mail/Local Folders\");\n"
    "user_pref(\"mail.server.server2.hostname\", \"Local Folders\");\n"
    "user_pref(\"mail.server.server2.name\", \"Local Folders\");\n"
    "user_pref(\"mail.server.server2.type\", \"none\");\n";

class FirstStartTest : public testsupport::AppFixture {
protected:
    std::string Profile() const { return folder_ / "home/.thunderbird/w1.default-release"; }
    std::string WorkAccount() const { return Profile() + "/ImapMail/imap.example.org"; }
    std::string LocalFolders() const { return Profile() + "/Mail/Local Folders"; }

    // One profile, the default, with an IMAP account and Local Folders, as Thunderbird leaves them.
    void MakeThunderbirdProfile() const
    {
        WriteFile(folder_ / "home/.thunderbird/profiles.ini",
                  "[InstallA1B2]\nDefault=w1.default-release\nLocked=1\n\n"
                  "[Profile0]\nName=default-release\nIsRelative=1\nPath=w1.default-release\n");
        WriteFile(Profile() + "/prefs.js", kTwoAccountsPrefs);
        std::filesystem::create_directories(WorkAccount());
        std::filesystem::create_directories(LocalFolders());
    }
    // Where a 64-bit Wine puts it; the file named in capitals, as an old installer may.
    void InstallEudora() const { WriteFile(prefix_.InDriveC("Program Files/Eudora/FILTERS.PCE"), "rule Mine\r\n"); }

    // Shows the options modally; `look` runs inside the showing, which then ends with `result`.
    void InOptions(Program& program, int result, const std::function<void(gorvane::TfrmOptions&)>& look)
    {
        gorvane::TfrmOptions& options = *program.Options();
        QTimer::singleShot(0, &options, [&options, &look, result] {
            look(options);
            options.done(result);
        });
        program.MainWindow()->btnOptions->click();
    }
};

TEST_F(FirstStartTest, WhatIsFoundIsChosenAndTold)
{
    const std::string none = "No mail client was found. Start yours once so that it makes its rules (Pegasus, Eudora "
                             "or Netscape under Wine), then choose it above and its folder in Options.";
    const struct {
        const char* home;
        bool thunderbird;
        bool eudora;
        const char* chosen;
        std::string thunderbirdDir;
        const char* eudoraDir;
        std::string note; // empty: no line under the address box
    } rows[] = {
        {"an empty home", false, false, "Pegasus v2.54", "", "C:\\EUDORA", none},
        {"a Thunderbird profile with two accounts", true, false, "Thunderbird", WorkAccount(), "C:\\EUDORA",
         "Found 2 Thunderbird accounts: \"Work \"mail\"\" is chosen; Options offers the others."},
        {"Eudora alone, in Wine", false, true, "Eudora Pro v2.1.2", "", "C:\\Program Files\\Eudora", ""},
        {"both", true, true, "Thunderbird", WorkAccount(), "C:\\Program Files\\Eudora",
         "Found: Thunderbird (2 accounts), Eudora Pro v2.1.2. Thunderbird is chosen; to use another, choose it "
         "above: its folder is set in Options."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.home);
        std::filesystem::remove_all(folder_ / "home");
        std::filesystem::remove_all(folder_ / "config");
        std::filesystem::remove_all(prefix_.InDriveC(""));
        std::filesystem::create_directories(prefix_.InDriveC(""));
        if (row.thunderbird)
            MakeThunderbirdProfile();
        if (row.eudora)
            InstallEudora();

        // The command line, with nothing stored, takes the folders the window's first start takes.
        const gorvane::SettingsSnapshot command = gorvane::options::ReadStoredSettings(std::make_shared<platform::registry::Store>());
        EXPECT_EQ(command.ThunderbirdDir, row.thunderbirdDir);
        EXPECT_EQ(command.EudoraDir, row.eudoraDir);
        EXPECT_EQ(command.PegasusDir, "C:\\PMAIL");

        auto program = Start();
        gorvane::TfrmMain& main = *program->MainWindow();
        EXPECT_EQ(main.cmbClient->currentText().toStdString(), row.chosen);
        EXPECT_EQ(main.Settings().ThunderbirdDir, row.thunderbirdDir);
        EXPECT_EQ(main.Settings().EudoraDir, row.eudoraDir);
        EXPECT_EQ(StoredOption("edThunderbird_Text"), row.thunderbirdDir);
        EXPECT_EQ(StoredOption("edEudora_Text"), row.eudoraDir);
        // What nobody found keeps the first start's values.
        EXPECT_EQ(main.Settings().PegasusDir, "C:\\PMAIL");
        EXPECT_EQ(main.Settings().NetscapeDir, "C:\\Program Files\\Netscape\\Users\\MyAccount");
        EXPECT_EQ(main.Caption(), "Gorvane v1.0");
        EXPECT_TRUE(boxes_.boxes().empty());

        const bool told = !row.note.empty();
        ASSERT_EQ(main.lblFound && main.lblFound->isVisible(), told);
        EXPECT_EQ(main.width(), 383);
        EXPECT_EQ(main.btnIgnore->y() - 60, main.height() - 88);
        if (!told) {
            EXPECT_EQ(main.height(), 88);
            continue;
        }
        EXPECT_EQ(main.lblFound->text().toStdString(), row.note);
        // The whole line shows, between the address box and the buttons.
        EXPECT_GE(main.lblFound->height(), main.lblFound->heightForWidth(main.lblFound->width()));
        EXPECT_GT(main.lblFound->y(), main.edEmail->geometry().bottom());
        EXPECT_LT(main.lblFound->geometry().bottom(), main.btnIgnore->y());
        const std::vector<QString> order = {"edEmail", "btnIgnore", "btnBans", "btnAbout",
                                            "btnClose", "cmbClient", "btnOptions"};
        EXPECT_EQ(testsupport::FocusOrder(main.edEmail), order);

        // Once Options is left with OK, the line has said its piece.
        InOptions(*program, platform::ui::mrOk, [](gorvane::TfrmOptions&) {});
        EXPECT_FALSE(main.lblFound->isVisible());
        EXPECT_EQ(main.size(), QSize(383, 88));
        EXPECT_EQ(main.btnIgnore->y(), 60);
    }
}

// A first start's window opens at the size its line gives it, the search done before it is
// shown; a later start shows first and loads the options after its first paint.
TEST_F(FirstStartTest, OnlyAFirstStartSearchesBeforeTheWindowShows)
{
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first start" : "later start");
        if (!first)
            WriteStoredOptions("\"edEudora_Text\"=\"C:\\\\EUDORA\"\r\n");
        Program program;
        gorvane::TfrmMain& main = *program.MainWindow();
        main.show();
        EXPECT_EQ(main.SettingsLoaded(), first);
        EXPECT_EQ(main.lblFound && main.lblFound->isVisible(), first);
        EXPECT_EQ(main.height() > 88, first);
        EXPECT_TRUE(testsupport::RunUntil([&] { return main.SettingsLoaded(); }));
    }
}

// Thunderbird's accounts are listed by their own names, each one's folder as its tool tip and
// what choosing it puts into the box, the default account first and Local Folders last.
TEST_F(FirstStartTest, OptionsListsTheAccountsByTheirNames)
{
    MakeThunderbirdProfile();
    auto program = Start();
    InOptions(*program, platform::ui::mrCancel, [&](gorvane::TfrmOptions& options) {
        EXPECT_EQ(options.edThunderbird->ShownChoices(), QStringList({"Work \"mail\"", "Local Folders"}));
        EXPECT_EQ(options.edThunderbird->Choices(),
                  QStringList({QString::fromStdString(WorkAccount()), QString::fromStdString(LocalFolders())}));
    });
}

// A later start looks for nothing: what is stored stays, and nothing is told.
TEST_F(FirstStartTest, ALaterStartKeepsWhatIsStored)
{
    WriteStoredOptions("\"edEudora_Text\"=\"D:\\\\MAIL\"\r\n\"edThunderbird_Text\"=\"\"\r\n");
    MakeThunderbirdProfile();
    InstallEudora();
    auto program = Start();
    gorvane::TfrmMain& main = *program->MainWindow();
    EXPECT_EQ(main.cmbClient->currentIndex(), 0);
    EXPECT_EQ(main.Settings().EudoraDir, "D:\\MAIL");
    EXPECT_EQ(main.Settings().ThunderbirdDir, "");
    EXPECT_EQ(main.lblFound, nullptr);
    EXPECT_EQ(main.size(), QSize(383, 88));
    EXPECT_TRUE(program->Options()->edThunderbird->Choices().isEmpty());
}

// A profile made while the program runs is in the list when Options next opens, and fills a
// Thunderbird box that nothing was found for; a stored Eudora folder is kept, the one found
// offered beside it.
TEST_F(FirstStartTest, AProfileMadeAfterTheStartShowsWhenOptionsOpens)
{
    auto program = Start();
    ASSERT_EQ(program->MainWindow()->Settings().ThunderbirdDir, "");
    MakeThunderbirdProfile();
    InstallEudora();
    InOptions(*program, platform::ui::mrOk, [&](gorvane::TfrmOptions& options) {
        EXPECT_EQ(options.edThunderbird->ShownChoices(), QStringList({"Work \"mail\"", "Local Folders"}));
        EXPECT_EQ(options.edThunderbird->text().toStdString(), WorkAccount());
        EXPECT_EQ(options.edEudora->text(), "C:\\EUDORA");
        EXPECT_EQ(options.edEudora->Choices(), QStringList({"C:\\Program Files\\Eudora"}));
    });
    EXPECT_EQ(program->MainWindow()->Settings().ThunderbirdDir, WorkAccount());
    EXPECT_EQ(StoredOption("edThunderbird_Text"), WorkAccount());
    // The main window's choice is the user's after the first start.
    EXPECT_EQ(program->MainWindow()->cmbClient->currentIndex(), 0);
}

} // namespace
