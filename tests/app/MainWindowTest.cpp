#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/about/AboutBox.h"
#include "app/options/OptionsDialog.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/SingleLineEdit.h"
#include "tests/app/AppFixture.h"
#include "tests/app/FocusOrder.h"
#include "tests/support/ForeignLock.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using gorvane::Program;
using platform::ui::MessageIcon;
using testsupport::ReadFile;
using testsupport::WriteFile;

const std::string kPegasusRecordForA = std::string("\x01\x00\x00\x00\x02\x00", 6) + "a" + std::string(89, '\0');

class MainWindowTest : public testsupport::AppFixture {
protected:
    // Starts the program as far as its first showing, which loads and stores the options.
    std::unique_ptr<Program> Start()
    {
        auto program = std::make_unique<Program>();
        EXPECT_TRUE(program->Started());
        program->MainWindow()->show();
        return program;
    }

    // Shows the options modally; `edit` runs inside the showing and ends it.
    void InOptions(Program& program, std::function<void(gorvane::TfrmOptions&)> edit)
    {
        gorvane::TfrmOptions& options = *program.Options();
        QTimer::singleShot(0, &options, [&options, edit] { edit(options); });
        program.MainWindow()->btnOptions->click();
    }

    std::string PegasusFile() const { return prefix_.InDriveC("PMAIL/mail/Winrules.pmq"); }
    std::string EudoraFile() const { return prefix_.InDriveC("EUDORA/filters.pce"); }
    std::string NetscapeFile() const
    {
        return prefix_.InDriveC("Program Files/Netscape/Users/MyAccount/Mail/rules.dat");
    }
};

TEST_F(MainWindowTest, MissingNotificationFileEndsProgramWithoutTouchingSettings)
{
    ASSERT_EQ(std::remove(NotificationFile().c_str()), 0);
    Program program;
    EXPECT_FALSE(program.Started());
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    const auto& box = boxes_.boxes()[0];
    EXPECT_EQ(box.caption, "Information");
    EXPECT_EQ(box.icon, MessageIcon::Information);
    const std::string besideTheTemporaryFolder =
        std::filesystem::path(folder_.path()).parent_path().string() + "/share/gorvane/gorvane.dat";
    EXPECT_EQ(box.text, "DAT file not found. Please put " + NotificationFile() + " into my directory. Thanks.\n\n"
                        "I also looked for " + folder_ / "config/gorvane/gorvane.dat" + ", and for " +
                        besideTheTemporaryFolder + " to make it from.");
    EXPECT_FALSE(testsupport::PathExists(folder_ / "config"));
}

TEST_F(MainWindowTest, FirstStartCopiesAndStoresDefaults)
{
    auto program = Start();
    const gorvane::SettingsSnapshot& settings = program->MainWindow()->Settings();
    EXPECT_EQ(settings.PegasusDir, "C:\\PMAIL");
    EXPECT_EQ(settings.EudoraDir, "C:\\EUDORA");
    EXPECT_EQ(settings.NetscapeDir, "C:\\Program Files\\Netscape\\Users\\MyAccount");
    EXPECT_EQ(settings.SmtpServer, "");
    EXPECT_EQ(settings.ReturnAddress, "");
    EXPECT_EQ(settings.SenderName, "");
    EXPECT_FALSE(settings.NotifyEnabled);

    const std::pair<const char*, const char*> stored[] = {
        {"btnEdit_Enabled", "False"}, {"cbNotify_Checked", "False"}, {"edEudora_Text", "C:\\EUDORA"},
        {"edName_Text", ""}, {"edNetscape_Text", "C:\\Program Files\\Netscape\\Users\\MyAccount"},
        {"edPegasus_Text", "C:\\PMAIL"}, {"edRAddress_Text", ""}, {"edServer_Text", ""},
        {"edThunderbird_Text", ""}, {"Flags", "0"}, {"ShowCmd", "1"}, {"MinMaxPos", "-1,-1,-1,-1"},
    };
    for (const auto& [name, value] : stored)
        EXPECT_EQ(StoredOption(name), value) << name;
    EXPECT_NE(StoredOption("NormPos"), "<missing>");
    EXPECT_TRUE(boxes_.boxes().empty());
    EXPECT_EQ(program->MainWindow()->Caption(), "Gorvane v1.0");
    EXPECT_EQ(program->MainWindow()->cmbClient->currentIndex(), 0);
}

// The start's effects keep their order: the notice file is looked for as the main window is
// made, the stored options are loaded, copied and stored back when it first shows, not before.
TEST_F(MainWindowTest, TheStoreIsFirstTouchedWhenTheWindowFirstShows)
{
    WriteStoredOptions("\"edPegasus_Text\"=\"D:\\\\PM\"\r\n");
    const std::string before = ReadFile(StoreFile());
    auto program = std::make_unique<Program>();
    ASSERT_TRUE(program->Started());
    EXPECT_EQ(ReadFile(StoreFile()), before);
    EXPECT_EQ(program->MainWindow()->Settings().PegasusDir, "");

    program->MainWindow()->show();
    EXPECT_EQ(program->MainWindow()->Settings().PegasusDir, "D:\\PM");
    EXPECT_EQ(StoredOption("edPegasus_Text"), "D:\\PM");
    EXPECT_EQ(StoredOption("edEudora_Text"), "C:\\EUDORA");
}

// The about box is made when "About..." first opens it, and it is the program's from then on.
TEST_F(MainWindowTest, AboutBoxMadeByItsFirstOpeningIsTheProgramsOwn)
{
    auto program = Start();
    gorvane::TfrmAbout* opened = nullptr;
    QTimer::singleShot(0, [&] {
        opened = qobject_cast<gorvane::TfrmAbout*>(QApplication::activeModalWidget());
        if (opened)
            opened->btnOK->click();
    });
    program->MainWindow()->btnAbout->click();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(program->About(), opened);
    EXPECT_EQ(opened->windowTitle(), "About Mobrey");
}

TEST_F(MainWindowTest, AddressBoxEnablesReject)
{
    auto program = Start();
    gorvane::TfrmMain& main = *program->MainWindow();
    EXPECT_FALSE(main.btnIgnore->isEnabled());
    QTest::keyClicks(main.edEmail, "a");
    EXPECT_TRUE(main.btnIgnore->isEnabled());
    QTest::keyClick(main.edEmail, Qt::Key_Backspace);
    EXPECT_FALSE(main.btnIgnore->isEnabled());
    QTest::keyClicks(main.edEmail, " ");
    EXPECT_TRUE(main.btnIgnore->isEnabled());
}

TEST_F(MainWindowTest, AddressBoxRefusesNinetyFirstCharacter)
{
    auto program = Start();
    gorvane::TfrmMain& main = *program->MainWindow();
    QTest::keyClicks(main.edEmail, QString(91, 'x'));
    EXPECT_EQ(main.edEmail->text(), QString(90, 'x'));
}

TEST_F(MainWindowTest, RejectWritesRuleOfChosenClient)
{
    WriteFile(PegasusFile(), "");
    WriteFile(EudoraFile(), "");
    WriteFile(NetscapeFile(), "");
    auto program = Start();
    gorvane::TfrmMain& main = *program->MainWindow();
    main.edEmail->setText("a");

    struct Case {
        int client;
        std::string file;
        std::string content;
    } cases[] = {
        {0, PegasusFile(), kPegasusRecordForA},
        {1, EudoraFile(), "rule From:Ban on a\r\ntransfer Trash.mbx\r\nincoming\r\nheader From:\r\nverb contains\r\n"
                          "value a\r\nconjunction ignore\r\nheader \r\nverb contains\r\nvalue \r\n"},
        {2, NetscapeFile(), "name=\"Ban On a\"\r\nenabled=\"yes\"\r\ndescription=\"Gorvane v1.0 Ban\"\r\ntype=\"1\"\r\n"
                            "action=\"Delete\"\r\ncondition=\"(from,contains,a)\"\r\n"},
    };
    for (const Case& c : cases) {
        main.cmbClient->setCurrentIndex(c.client);
        main.btnIgnore->click();
        EXPECT_EQ(ReadFile(c.file), c.content) << c.client;
        EXPECT_EQ(main.Caption(), "Gorvane v1.0- Done!") << c.client;
    }
    EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(MainWindowTest, AboutShowsTheAboutBoxModallyAndLeavesTheCaption)
{
    auto program = Start();
    gorvane::TfrmAbout& about = *program->About();
    EXPECT_FALSE(about.isVisible());
    bool shownModally = false;
    QTimer::singleShot(0, &about, [&] {
        shownModally = about.isVisible() && about.isModal();
        about.btnOK->click();
    });
    program->MainWindow()->btnAbout->click();
    EXPECT_TRUE(shownModally);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(program->MainWindow()->Caption(), "Gorvane v1.0");
}

TEST_F(MainWindowTest, MissingRuleFileShowsErrorAndKeepsCaption)
{
    WriteStoredOptions("\"cbNotify_Checked\"=\"True\"\r\n");
    auto program = Start();
    gorvane::TfrmMain& main = *program->MainWindow();
    main.cmbClient->setCurrentIndex(1);
    main.edEmail->setText("spam@example.org");
    main.btnIgnore->click();
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    const auto& box = boxes_.boxes()[0];
    EXPECT_EQ(box.caption, "Gorvane v1.0");
    EXPECT_EQ(box.icon, MessageIcon::Stop);
    EXPECT_EQ(box.text, "I think you have selected the wrong directory. I couldn't find filters.pce in it.");
    EXPECT_EQ(main.Caption(), "Gorvane v1.0");
}

TEST_F(MainWindowTest, FailureAfterFileFoundLeavesAddingFilter)
{
    WriteFile(PegasusFile(), "old");
    ASSERT_EQ(::chmod(PegasusFile().c_str(), 0444), 0);
    WriteStoredOptions("\"cbNotify_Checked\"=\"True\"\r\n");
    auto program = Start();
    gorvane::TfrmMain& main = *program->MainWindow();
    main.edEmail->setText("a");
    main.btnIgnore->click();
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text, "Cannot create file C:\\PMAIL\\mail\\Winrules.pmq.");
    EXPECT_EQ(main.Caption(), "Gorvane v1.0- Adding filter...");
    EXPECT_EQ(ReadFile(PegasusFile()), "old");
}

// A rule written after an end-of-file mark that has more after it is done, and the user is
// told of the mark, since readers that stop at it never see the rule.
TEST_F(MainWindowTest, EndOfFileMarkBeforeTheRuleIsToldWithDone)
{
    const std::string before = "rule From:Ban on old\r\n\x1a" "rule From:Ban on older\r\n";
    WriteFile(EudoraFile(), before);
    WriteFile(NetscapeFile(), "name=\"Ban On old\"\r\n\x1a\x1a");
    auto program = Start();
    gorvane::TfrmMain& main = *program->MainWindow();
    main.cmbClient->setCurrentIndex(1);
    main.edEmail->setText("a");
    main.btnIgnore->click();
    EXPECT_EQ(ReadFile(EudoraFile()), before + "rule From:Ban on a\r\ntransfer Trash.mbx\r\nincoming\r\n"
                                               "header From:\r\nverb contains\r\nvalue a\r\nconjunction ignore\r\n"
                                               "header \r\nverb contains\r\nvalue \r\n");
    EXPECT_EQ(main.Caption(), "Gorvane v1.0- Done!");
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Information");
    EXPECT_EQ(boxes_.boxes()[0].icon, MessageIcon::Information);
    EXPECT_EQ(boxes_.boxes()[0].text, "The rule was added at the end of C:\\EUDORA\\filters.pce. The file holds an "
                                      "end-of-file mark at offset 22, before which some readers stop.");

    // Marks that only end the file give way to the rule, and there is nothing to tell.
    main.cmbClient->setCurrentIndex(2);
    main.btnIgnore->click();
    EXPECT_EQ(ReadFile(NetscapeFile()), "name=\"Ban On old\"\r\nname=\"Ban On a\"\r\nenabled=\"yes\"\r\n"
                                        "description=\"Gorvane v1.0 Ban\"\r\ntype=\"1\"\r\naction=\"Delete\"\r\n"
                                        "condition=\"(from,contains,a)\"\r\n");
    EXPECT_EQ(main.Caption(), "Gorvane v1.0- Done!");
    EXPECT_EQ(boxes_.boxes().size(), 1u);
}

// A rule file that another program keeps locked is left as it is, and the box says so.
TEST_F(MainWindowTest, RuleFileInUseByAnotherProgramIsNamed)
{
    WriteFile(PegasusFile(), "old");
    testsupport::ForeignLock pegasus(PegasusFile(), testsupport::ForeignLock::Kind::Exclusive);
    ASSERT_TRUE(pegasus.held());
    auto program = Start();
    gorvane::TfrmMain& main = *program->MainWindow();
    main.edEmail->setText("a");
    main.btnIgnore->click();
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Gorvane v1.0");
    EXPECT_EQ(boxes_.boxes()[0].icon, MessageIcon::Stop);
    EXPECT_EQ(boxes_.boxes()[0].text, "The file C:\\PMAIL\\mail\\Winrules.pmq is in use by another program. Try "
                                      "again when it is closed.");
    EXPECT_EQ(main.Caption(), "Gorvane v1.0- Adding filter...");
    EXPECT_EQ(ReadFile(PegasusFile()), "old");
}

// A sender banned already is told so in a box of its own: nothing is written, no notice goes
// out, and the caption does not say Done!.
TEST_F(MainWindowTest, AddressBannedAlreadyIsToldAndNothingIsSent)
{
    WriteStoredOptions("\"cbNotify_Checked\"=\"True\"\r\n");
    const std::string before = "rule Mine\r\nrule From:Ban on spam@example.org\r\ntransfer Trash.mbx\r\nincoming\r\n"
                               "header From:\r\nverb contains\r\nvalue spam@example.org\r\nconjunction ignore\r\n"
                               "header \r\nverb contains\r\nvalue \r\n";
    WriteFile(EudoraFile(), before);
    auto program = Start();
    gorvane::TfrmMain& main = *program->MainWindow();
    std::vector<std::string> captions;
    QObject::connect(&main, &QWidget::windowTitleChanged,
                     [&](const QString& title) { captions.push_back(title.toStdString()); });
    main.cmbClient->setCurrentIndex(1);
    main.edEmail->setText("Spam@Example.org");
    main.btnIgnore->click();
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Banned already");
    EXPECT_EQ(boxes_.boxes()[0].icon, MessageIcon::Information);
    EXPECT_EQ(boxes_.boxes()[0].text, "spam@example.org is banned already: C:\\EUDORA\\filters.pce holds a rule for "
                                      "it, so no rule was written.");
    EXPECT_EQ(main.Caption(), "Gorvane v1.0");
    EXPECT_EQ(ReadFile(EudoraFile()), before);
    for (const std::string& caption : captions)
        EXPECT_NE(caption, "Gorvane v1.0- Sending mail...");
}

TEST_F(MainWindowTest, CancelKeepsSnapshotButStoresEdits)
{
    auto program = Start();
    gorvane::TfrmMain& main = *program->MainWindow();
    InOptions(*program, [](gorvane::TfrmOptions& options) {
        options.edPegasus->setText("D:\\MAIL");
        options.btnCancel->click();
    });
    EXPECT_EQ(main.Settings().PegasusDir, "C:\\PMAIL");
    EXPECT_EQ(StoredOption("edPegasus_Text"), "D:\\MAIL");

    // The next showing shows the edit, and OK copies it.
    std::string shown;
    InOptions(*program, [&shown](gorvane::TfrmOptions& options) {
        shown = options.edPegasus->text().toStdString();
        options.btnOk->click();
    });
    EXPECT_EQ(shown, "D:\\MAIL");
    EXPECT_EQ(main.Settings().PegasusDir, "D:\\MAIL");
}

TEST_F(MainWindowTest, OkCopiesTextAsTypedAndStoresItTrimmed)
{
    auto program = Start();
    gorvane::TfrmMain& main = *program->MainWindow();
    InOptions(*program, [](gorvane::TfrmOptions& options) {
        options.edEudora->setText("  D:\\EUDORA ");
        options.cbNotify->setChecked(true);
        options.edServer->setText(" mail.example.org");
        options.btnOk->click();
    });
    EXPECT_EQ(main.Settings().EudoraDir, "  D:\\EUDORA ");
    EXPECT_EQ(main.Settings().SmtpServer, " mail.example.org");
    EXPECT_TRUE(main.Settings().NotifyEnabled);
    EXPECT_EQ(StoredOption("edEudora_Text"), "D:\\EUDORA");
    EXPECT_EQ(StoredOption("edServer_Text"), "mail.example.org");
    EXPECT_EQ(StoredOption("cbNotify_Checked"), "True");
    EXPECT_EQ(StoredOption("btnEdit_Enabled"), "True");
}

// Thunderbird's account is found in its default profile at the first start, and "Reject!" adds
// the filter there; while Thunderbird runs on the profile it writes nothing and says why.
TEST_F(MainWindowTest, ThunderbirdFilterGoesToTheAccountOfItsProfile)
{
    const std::string thunderbird = folder_ / "home/.thunderbird";
    WriteFile(thunderbird + "/profiles.ini", "[Profile0]\nName=default\nIsRelative=1\nPath=p.default\nDefault=1\n");
    const std::string account = thunderbird + "/p.default/ImapMail/imap.example.org";
    std::filesystem::create_directories(account);
    std::filesystem::create_directories(thunderbird + "/p.default/Mail/Local Folders");
    auto program = Start();
    gorvane::TfrmMain& main = *program->MainWindow();
    EXPECT_EQ(main.Settings().ThunderbirdDir, account);
    EXPECT_EQ(StoredOption("edThunderbird_Text"), account);

    main.cmbClient->setCurrentIndex(3);
    main.edEmail->setText("a\"b@x");
    main.btnIgnore->click();
    const std::string filters = "version=\"9\"\nlogging=\"no\"\nname=\"Ban On a\\\"b@x\"\nenabled=\"yes\"\n"
                                "type=\"17\"\naction=\"Delete\"\ncondition=\"AND (from,contains,a\\\\\"b@x)\"\n";
    EXPECT_EQ(ReadFile(account + "/msgFilterRules.dat"), filters);
    EXPECT_EQ(main.Caption(), "Gorvane v1.0- Done!");
    EXPECT_TRUE(boxes_.boxes().empty());

    const std::string lock = thunderbird + "/p.default/lock";
    ASSERT_EQ(::symlink(("127.0.0.1:+" + std::to_string(::getpid())).c_str(), lock.c_str()), 0);
    main.btnIgnore->click();
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Gorvane v1.0");
    EXPECT_EQ(boxes_.boxes()[0].icon, MessageIcon::Stop);
    EXPECT_EQ(boxes_.boxes()[0].text, "Close Thunderbird first. It writes its filters anew when it ends, and would "
                                      "leave out a filter added while it runs.");
    // Refused before the folder counts as found: the caption is left as it was.
    EXPECT_EQ(main.Caption(), "Gorvane v1.0- Done!");
    EXPECT_EQ(ReadFile(account + "/msgFilterRules.dat"), filters);
}

TEST_F(MainWindowTest, CloseButtonClosesWindow)
{
    auto program = Start();
    gorvane::TfrmMain& main = *program->MainWindow();
    main.btnClose->click();
    EXPECT_FALSE(main.isVisible());
}

} // namespace

namespace {

TEST_F(MainWindowTest, LayoutAndFocusOrder)
{
    auto program = Start();
    gorvane::TfrmMain& main = *program->MainWindow();
    EXPECT_EQ(main.size(), QSize(307, 88));
    EXPECT_EQ(main.minimumSize(), main.maximumSize());
    EXPECT_FALSE(main.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(main.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(main.cmbClient->width(), 219);
    EXPECT_EQ(main.edEmail->width(), 219);
    QStringList items;
    for (int i = 0; i < main.cmbClient->count(); ++i)
        items << main.cmbClient->itemText(i);
    EXPECT_EQ(items, QStringList({"Pegasus v2.54", "Eudora Pro v2.1.2", "Netscape v4.0", "Thunderbird",
                                  "Sieve filter on the server"}));
    EXPECT_FALSE(main.cmbClient->isEditable());

    QPushButton* buttons[] = {main.btnIgnore, main.btnOptions, main.btnAbout, main.btnClose};
    const char* texts[] = {"&Reject!", "&Options...", "&About...", "&Close"};
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        EXPECT_EQ(buttons[i]->size(), QSize(75, 25));
        EXPECT_EQ(buttons[i]->text(), texts[i]);
        if (i > 0) {
            EXPECT_GT(buttons[i]->x(), buttons[i - 1]->x());
        }
    }
    std::vector<QString> expected = {"edEmail", "btnIgnore", "btnAbout", "btnClose", "cmbClient", "btnOptions"};
    EXPECT_EQ(testsupport::FocusOrder(main.edEmail), expected);
}

// A screen reader sees the main window as a frame that bears the program's title, and each
// label's "&" takes Alt to its box.
TEST_F(MainWindowTest, AScreenReaderSeesAFrameWithItsTitle)
{
    auto program = Start();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(program->MainWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Gorvane v1.0");
    QStringList labels;
    for (QLabel* label : program->MainWindow()->findChildren<QLabel*>())
        labels << label->text();
    labels.sort();
    EXPECT_EQ(labels, QStringList({"&Email Client:", "Email A&ddress:"}));
}

} // namespace

namespace {

TEST_F(MainWindowTest, DamagedStoreIsKeptAsideAndDefaultsApply)
{
    WriteFile(StoreFile(), std::string("\x00\x01garbage", 9));
    auto program = Start();
    EXPECT_EQ(program->MainWindow()->Settings().PegasusDir, "C:\\PMAIL");
    EXPECT_EQ(StoredOption("edPegasus_Text"), "C:\\PMAIL");
    std::vector<std::string> keptAside;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "config/gorvane")) {
        if (entry.path().filename().string().find("HKEY_CURRENT_USER.reg.damaged") == 0) {
            keptAside.push_back(entry.path().string());
            EXPECT_EQ(ReadFile(entry.path().string()), std::string("\x00\x01garbage", 9));
        }
    }
    ASSERT_EQ(keptAside.size(), 1u);
    // Said once, at the start-up that kept it aside, naming where it went.
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Information");
    EXPECT_NE(boxes_.boxes()[0].text.find(keptAside[0]), std::string::npos) << boxes_.boxes()[0].text;
}

} // namespace
