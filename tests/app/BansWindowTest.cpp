// The Bans window: what Gorvane banned in the chosen client's rules, and Remove, which takes a
// ban out after a question and leaves the file as it was before the ban.
#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/ban/BansWindow.h"
#include "platform/ui/ModalResult.h"
#include "tests/app/AppFixture.h"
#include "tests/support/ForeignLock.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

namespace {

using gorvane::Program;
using gorvane::TfrmBans;
using gorvane::rules::BanClient;
using platform::ui::MessageIcon;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Both helpers work through the widgets a user would touch, so a ban passes through the main
// window into the rule file, and a removal starts from a row selected in the list.
class BansWindowTest : public testsupport::AppFixture {
protected:
    // Bans the address as Reject! does, with notices off.
    void Reject(gorvane::TfrmMain& main, int client, const std::string& address)
    {
        // The client is set before the click, which bans for whichever one is chosen at that
        // moment. The index doubles as the BanClient value: the first test casts the same number.
        main.cmbClient->setCurrentIndex(client);
        main.edEmail->setText(QString::fromStdString(address));
        main.btnIgnore->click();
    }

    static void Select(TfrmBans& bans, int row)
    {
        // The list allows several rows at once, so without clearing, a row chosen earlier would
        // stay selected and be removed too.
        bans.lvBans->clearSelection();
        bans.lvBans->topLevelItem(row)->setSelected(true);
    }
};

// For each client, the user's own rules around Gorvane's bans: a rule of the user's naming the
// same address is no ban of Gorvane's, and stays whatever is removed.
TEST_F(BansWindowTest, RemoveTakesTheSelectedBanOutAndLeavesTheFileAsBefore)
{
    const std::string account = folder_ / "home/.thunderbird/x.default/ImapMail/127.0.0.1";
    std::filesystem::create_directories(account);
    // Must be stored before Start(). The path goes in as it is because it has no backslashes; a
    // Windows path would need each one doubled in this text.
    WriteStoredOptions("\"edThunderbird_Text\"=\"" + account + "\"\r\n");
    const struct {
        int client;
        const char* name;
        std::string file;
        std::string before;
    } rows[] = {
        {0, "Pegasus v2.54", prefix_.InDriveC("PMAIL/mail/Winrules.pmq"), std::string(96, '\x07')},
        {1, "Eudora Pro v2.1.2", prefix_.InDriveC("EUDORA/filters.pce"),
         "rule Mine\r\nheader From:\r\nverb contains\r\nvalue spam@bad.example\r\n"},
        {2, "Netscape v4.0", prefix_.InDriveC("Program Files/Netscape/Users/MyAccount/Mail/rules.dat"),
         "version=\"6\"\r\nname=\"Ban On spam@bad.example\"\r\ncondition=\"(from,contains,spam@bad.example)\"\r\n"},
        {3, "Thunderbird", account + "/msgFilterRules.dat",
         "version=\"9\"\nlogging=\"no\"\nname=\"Mine\"\nenabled=\"yes\"\ntype=\"17\"\naction=\"Delete\"\n"
         "condition=\"AND (from,contains,spam@bad.example)\"\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::create_directories(std::filesystem::path(row.file).parent_path());
        WriteFile(row.file, row.before);
        auto program = Start();
        gorvane::TfrmMain& main = *program->MainWindow();
        Reject(main, row.client, "spam@bad.example");
        // The file between the two bans is what removing only the second one must bring back, byte
        // for byte.
        const std::string oneBan = ReadFile(row.file);
        Reject(main, row.client, "worse.example");
        // The streamed text is evaluated only when the assertion fails, so boxes()[0] is not
        // reached on an empty list.
        ASSERT_TRUE(boxes_.boxes().empty()) << boxes_.boxes()[0].text;

        TfrmBans bans(nullptr, static_cast<BanClient>(row.client), main.Settings());
        EXPECT_EQ(bans.windowTitle().toStdString(), std::string("Bans in ") + row.name);
        // A rule of the user's on the same address adds no entry, so there are two for each
        // client. A bare domain is listed with an @ in front: worse.example becomes
        // @worse.example.
        EXPECT_EQ(bans.Listed(), (std::vector<std::string>{"spam@bad.example", "@worse.example"}));
        EXPECT_EQ(bans.lvBans->topLevelItem(0)->text(1).toStdString(), row.name);
        EXPECT_FALSE(bans.btnRemove->isEnabled());

        // No to the question keeps everything.
        Select(bans, 1);
        // click() on a disabled button does nothing, so stop here rather than at a missing
        // question below.
        ASSERT_TRUE(bans.btnRemove->isEnabled());
        bans.btnRemove->click();
        ASSERT_EQ(boxes_.boxes().size(), 1u);
        EXPECT_EQ(boxes_.boxes()[0].text, std::string("Take the ban on @worse.example out of the rules of ") + row.name +
                                              "? Mail from there is delivered again.");
        EXPECT_EQ(boxes_.boxes()[0].icon, MessageIcon::Question);
        EXPECT_EQ(bans.Listed().size(), 2u);

        boxes_.yesNoAnswer = platform::ui::mrYes;
        bans.btnRemove->click();
        EXPECT_EQ(ReadFile(row.file), oneBan);
        EXPECT_EQ(bans.Listed(), (std::vector<std::string>{"spam@bad.example"}));
        EXPECT_EQ(bans.lblStatus->text().toStdString().rfind("Took the ban on @worse.example out of ", 0), 0u)
            << bans.lblStatus->text().toStdString();

        Select(bans, 0);
        bans.btnRemove->click();
        EXPECT_EQ(ReadFile(row.file), row.before);
        EXPECT_TRUE(bans.Listed().empty());
        EXPECT_EQ(boxes_.boxes().size(), 3u);
        boxes_.clear();
        // The fixture serves all the rows. A Yes left over would make the next row's first click
        // remove the ban it expects to keep.
        boxes_.yesNoAnswer = platform::ui::mrNo;
    }
}

// Several at once are one change; a rule file that another program holds is left as it is.
TEST_F(BansWindowTest, SeveralGoAtOnceAndAFileInUseIsLeftAlone)
{
    WriteFile(prefix_.InDriveC("EUDORA/filters.pce"), "");
    auto program = Start();
    gorvane::TfrmMain& main = *program->MainWindow();
    for (const char* address : {"a@example.org", "b@example.org", "c@example.org"})
        Reject(main, 1, address);
    TfrmBans bans(nullptr, BanClient::Eudora, main.Settings());
    bans.lvBans->topLevelItem(0)->setSelected(true);
    bans.lvBans->topLevelItem(2)->setSelected(true);
    boxes_.yesNoAnswer = platform::ui::mrYes;
    bans.btnRemove->click();
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text,
              "Take the ban on a@example.org, c@example.org out of the rules of Eudora Pro v2.1.2? Mail from there "
              "is delivered again.");
    EXPECT_EQ(bans.Listed(), (std::vector<std::string>{"b@example.org"}));

    // Another program's lock keeps the file as it is, and the window says whose file it is.
    boxes_.clear();
    const std::string file = prefix_.InDriveC("EUDORA/filters.pce");
    const std::string before = ReadFile(file);
    testsupport::ForeignLock lock(file, testsupport::ForeignLock::Kind::Exclusive);
    ASSERT_TRUE(lock.held());
    Select(bans, 0);
    bans.btnRemove->click();
    // The answer is still Yes, so the question comes first and the refusal follows as a second
    // box.
    ASSERT_EQ(boxes_.boxes().size(), 2u);
    EXPECT_EQ(boxes_.boxes()[1].icon, MessageIcon::Stop);
    EXPECT_EQ(boxes_.boxes()[1].text, "The file C:\\EUDORA\\filters.pce is in use by another program. Try again when it "
                                      "is closed.");
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(bans.Listed(), (std::vector<std::string>{"b@example.org"}));
}

// "Bans..." opens the window for the client chosen in the main window.
TEST_F(BansWindowTest, BansButtonOpensTheWindowOfTheChosenClient)
{
    WriteFile(prefix_.InDriveC("EUDORA/filters.pce"), "");
    auto program = Start();
    gorvane::TfrmMain& main = *program->MainWindow();
    Reject(main, 1, "spam@bad.example");
    std::string title;
    std::vector<std::string> listed;
    // Queued before the click because click() returns only once the modal window is closed. The
    // timer fires inside that window's event loop, so the locals captured by reference are still
    // alive; title and entries are copied out for the checks after it.
    QTimer::singleShot(0, [&] {
        auto* bans = qobject_cast<TfrmBans*>(QApplication::activeModalWidget());
        ASSERT_NE(bans, nullptr);
        title = bans->windowTitle().toStdString();
        listed = bans->Listed();
        bans->btnClose->click();
    });
    main.btnBans->click();
    EXPECT_EQ(title, "Bans in Eudora Pro v2.1.2");
    EXPECT_EQ(listed, (std::vector<std::string>{"spam@bad.example"}));
}

} // namespace
