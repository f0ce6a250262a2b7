#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/about/AboutBox.h"
#include "app/options/OptionsDialog.h"
#include "app/options/PasswordKeeper.h"
#include "app/options/ServerDialog.h"
#include "app/options/SieveDialog.h"
#include "platform/ui/ModalResult.h"
#include "tests/support/MemoryKeyring.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/SingleLineEdit.h"
#include "tests/app/AppFixture.h"
#include "tests/app/FocusOrder.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ForeignLock.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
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
using testsupport::RunUntil;
using testsupport::WriteFile;


class MainWindowTest : public testsupport::AppFixture {
protected:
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

// Notes, as a window first paints, whether a condition held then.
class FirstPaintSpy : public QObject {
public:
    FirstPaintSpy(QWidget& window, std::function<bool()> condition) : condition_(std::move(condition))
    {
        window.installEventFilter(this);
    }
    bool painted = false;
    bool heldThen = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            heldThen = condition_();
        }
        return false;
    }

private:
    std::function<bool()> condition_;
};

// The start's effects keep their order: the notice file is looked for as the main window is
// made, the stored options are loaded, copied and stored back right after its first paint, not
// before.
TEST_F(MainWindowTest, TheStoreIsFirstTouchedRightAfterTheWindowFirstPaints)
{
    WriteStoredOptions("\"edPegasus_Text\"=\"D:\\\\PM\"\r\n");
    const std::string before = ReadFile(StoreFile());
    auto program = std::make_unique<Program>();
    ASSERT_TRUE(program->Started());
    EXPECT_EQ(ReadFile(StoreFile()), before);
    EXPECT_EQ(program->MainWindow()->Settings().PegasusDir, "");

    FirstPaintSpy spy(*program->MainWindow(), [&] { return program->MainWindow()->SettingsLoaded(); });
    program->MainWindow()->show();
    EXPECT_EQ(ReadFile(StoreFile()), before);
    EXPECT_EQ(program->MainWindow()->Settings().PegasusDir, "");

    ASSERT_TRUE(RunUntil([&] { return program->MainWindow()->SettingsLoaded(); }));
    ASSERT_TRUE(spy.painted);
    EXPECT_FALSE(spy.heldThen) << "the options were loaded before the first paint";
    EXPECT_EQ(program->MainWindow()->Settings().PegasusDir, "D:\\PM");
    EXPECT_EQ(StoredOption("edPegasus_Text"), "D:\\PM");
    EXPECT_EQ(StoredOption("edEudora_Text"), "C:\\EUDORA");
}

// What needs the options before the first paint has come loads them first, and a window
// closed before it still stores them, as every first start does.
TEST_F(MainWindowTest, OptionsNeededBeforeTheFirstPaintAreLoadedThen)
{
    WriteStoredOptions("\"edPegasus_Text\"=\"D:\\\\PM\"\r\n");
    {
        auto program = std::make_unique<Program>();
        ASSERT_TRUE(program->Started());
        program->MainWindow()->show();
        program->MainWindow()->edEmail->setText("someone@example.org");
        program->MainWindow()->btnIgnore->click();
        EXPECT_TRUE(program->MainWindow()->SettingsLoaded());
        EXPECT_EQ(program->MainWindow()->Settings().PegasusDir, "D:\\PM");
    }
    std::filesystem::remove(StoreFile());
    auto program = std::make_unique<Program>();
    ASSERT_TRUE(program->Started());
    program->MainWindow()->show();
    program->MainWindow()->close();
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
    // Spaces alone ban nothing.
    QTest::keyClicks(main.edEmail, "  ");
    EXPECT_FALSE(main.btnIgnore->isEnabled());
}

// The rules as each client reads them, for a text in Windows-1252.
std::string PegasusRule(const std::string& text)
{
    return std::string("\x01\x00\x00\x00\x02\x00", 6) + text + std::string(90 - text.size(), '\0');
}
std::string EudoraRule(const std::string& text)
{
    return "rule From:Ban on " + text + "\r\ntransfer Trash.mbx\r\nincoming\r\nheader From:\r\nverb contains\r\nvalue " +
           text + "\r\nconjunction ignore\r\nheader \r\nverb contains\r\nvalue \r\n";
}
std::string NetscapeRule(const std::string& text)
{
    return "name=\"Ban On " + text + "\"\r\nenabled=\"yes\"\r\ndescription=\"Gorvane v1.0 Ban\"\r\ntype=\"1\"\r\n"
           "action=\"Delete\"\r\ncondition=\"(from,contains," + text + ")\"\r\n";
}

// Every kind of text typed into the box, with what is written (byte for byte), the caption and
// the box the user sees: the address is trimmed, a domain is banned as one and named so, a
// mere text is asked about with No the default, and what a rule can't hold is refused whole.
TEST_F(MainWindowTest, WhatIsTypedIsWhatIsBanned)
{
    constexpr int kPegasus = 0, kEudora = 1, kNetscape = 2;
    const std::string longAddress = std::string(79, 'x') + "@bad.example";
    struct Row {
        int client;
        std::string typed;
        int answer; // to a question, if one is asked
        std::string written;
        std::string caption;
        std::string box; // empty: none
    } rows[] = {
        {kPegasus, "  spam@bad.example \t", 0, PegasusRule("spam@bad.example"), "Gorvane v1.0- Done!", ""},
        {kEudora, "Jürgen@bad.example", 0, EudoraRule("J\xFCrgen@bad.example"), "Gorvane v1.0- Done!", ""},
        {kEudora, "bad.example", 0, EudoraRule("@bad.example"), "Gorvane v1.0- Done! Banned the whole domain bad.example", ""},
        {kNetscape, " @bad.example", 0, NetscapeRule("@bad.example"),
         "Gorvane v1.0- Done! Banned the whole domain bad.example", ""},
        {kPegasus, "a", platform::ui::mrNo, "", "Gorvane v1.0",
         "A rule for \"a\" deletes every mail whose sender contains \"a\". Write it anyway?"},
        {kEudora, "not an address", platform::ui::mrNo, "", "Gorvane v1.0",
         "A rule for \"not an address\" deletes every mail whose sender contains \"not an address\". Write it anyway?"},
        {kEudora, "spammer", platform::ui::mrYes, EudoraRule("spammer"),
         "Gorvane v1.0- Done! Banned every sender whose address contains \"spammer\"",
         "A rule for \"spammer\" deletes every mail whose sender contains \"spammer\". Write it anyway?"},
        {kNetscape, "a@b) OR (subject,contains,e", 0, "", "Gorvane v1.0",
         "A Netscape rule can't hold the character \")\" (U+0029) in its address: Netscape would read what follows "
         "as a condition of its own, so no rule was written."},
        {kNetscape, "x@y.org,z", 0, "", "Gorvane v1.0",
         "A Netscape rule can't hold the character \",\" (U+002C) in its address: Netscape would read what follows "
         "as a condition of its own, so no rule was written."},
        {kEudora, "x\" action=\"Delete", 0, "", "Gorvane v1.0",
         "The address holds a double quote, which would end the rule's text, so no rule was written."},
        {kPegasus, longAddress, 0, "", "Gorvane v1.0",
         "Pegasus Mail's rule holds an address of at most 90 characters, and this one has 91, so no rule was "
         "written."},
        {kEudora, longAddress, 0, EudoraRule(longAddress), "Gorvane v1.0- Done!", ""},
        {kPegasus, "ayşe@bad.example", 0, "", "Gorvane v1.0",
         "The rule file can't hold the character \"ş\" (U+015F) of this address, so no rule was written."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        WriteFile(PegasusFile(), "");
        WriteFile(EudoraFile(), "");
        WriteFile(NetscapeFile(), "");
        boxes_.clear();
        boxes_.yesNoAnswer = row.answer;
        auto program = Start();
        gorvane::TfrmMain& main = *program->MainWindow();
        main.cmbClient->setCurrentIndex(row.client);
        main.edEmail->setText(QString::fromStdString(row.typed));
        main.btnIgnore->click();
        const std::string file = row.client == kPegasus ? PegasusFile() : row.client == kEudora ? EudoraFile() : NetscapeFile();
        EXPECT_EQ(ReadFile(file), row.written);
        EXPECT_EQ(main.Caption(), row.caption);
        if (row.box.empty()) {
            EXPECT_TRUE(boxes_.boxes().empty());
            continue;
        }
        ASSERT_EQ(boxes_.boxes().size(), 1u);
        EXPECT_EQ(boxes_.boxes()[0].text, row.box);
        if (row.answer != 0) {
            EXPECT_EQ(boxes_.boxes()[0].icon, MessageIcon::Question);
            EXPECT_EQ(boxes_.boxes()[0].buttons, platform::ui::MessageButtons::YesNo);
        } else {
            EXPECT_EQ(boxes_.boxes()[0].icon, MessageIcon::Stop);
        }
    }
}

// A paste that the box can't hold whole goes in not at all, and the user is told why: a part of
// it would be another address.
TEST_F(MainWindowTest, APasteTheBoxCannotHoldWholeIsRefusedWhole)
{
    const std::string control = "The text holds a line break, a tab or another control character, so it was not put "
                                "into the address box: part of it could be another address";
    const std::string tooLong =
        "The address box holds at most 254 characters, so the text was not put in: no mail address is longer";
    const struct {
        QString pasted;
        std::string box; // empty: taken
    } rows[] = {
        {"a\nb@x.org", control},
        {"b@x.org\r\n", control},
        {"a\tb@x.org", control},
        {QString::fromLatin1("a\0b@x.org", 9), control},
        {"a\x1a" "b@x.org", control},
        // After the two characters typed first: 255 characters, and 254.
        {QString(241, 'x') + "@bad.example", tooLong},
        {QString(240, 'x') + "@bad.example", ""},
    };
    auto program = Start();
    gorvane::TfrmMain& main = *program->MainWindow();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pasted.toStdString());
        boxes_.clear();
        main.edEmail->clear();
        QTest::keyClicks(main.edEmail, "s@");
        QApplication::clipboard()->setText(row.pasted);
        main.edEmail->paste();
        QCoreApplication::processEvents();
        if (row.box.empty()) {
            EXPECT_EQ(main.edEmail->text(), "s@" + row.pasted);
            EXPECT_TRUE(boxes_.boxes().empty());
            continue;
        }
        EXPECT_EQ(main.edEmail->text(), "s@");
        ASSERT_EQ(boxes_.boxes().size(), 1u);
        EXPECT_EQ(boxes_.boxes()[0].text, row.box);
        EXPECT_EQ(boxes_.boxes()[0].icon, MessageIcon::Information);
    }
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
    EXPECT_EQ(box.text, "I think you have selected the wrong directory. I couldn't find filters.pce in it.\n\n"
                        "Folder as typed: C:\\EUDORA\n"
                        "On this computer: " + prefix_.path() + "/drive_c/EUDORA, which does not exist\n"
                        "Make one filter in Eudora so that it makes its filter file, or choose its folder in Options.");
    EXPECT_EQ(main.Caption(), "Gorvane v1.0");
}

// The caption says "Adding filter..." only while the rule is being added.
TEST_F(MainWindowTest, FailureAfterFileFoundGivesTheTitleBack)
{
    WriteFile(PegasusFile(), "old");
    ASSERT_EQ(::chmod(PegasusFile().c_str(), 0444), 0);
    WriteStoredOptions("\"cbNotify_Checked\"=\"True\"\r\n");
    auto program = Start();
    gorvane::TfrmMain& main = *program->MainWindow();
    main.edEmail->setText("spam@example.org");
    main.btnIgnore->click();
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text, "Cannot create file C:\\PMAIL\\mail\\Winrules.pmq.\n\n"
                                      "File as typed: C:\\PMAIL\\mail\\Winrules.pmq\n"
                                      "On this computer: " + PegasusFile() + "\n"
                                      "Make the file writable for you (it may be marked read-only, or belong to "
                                      "another user), then press Reject! again.");
    EXPECT_EQ(main.Caption(), "Gorvane v1.0");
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
    main.edEmail->setText("spam@example.org");
    main.btnIgnore->click();
    EXPECT_EQ(ReadFile(EudoraFile()), before + "rule From:Ban on spam@example.org\r\ntransfer Trash.mbx\r\nincoming\r\n"
                                               "header From:\r\nverb contains\r\nvalue spam@example.org\r\nconjunction ignore\r\n"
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
    EXPECT_EQ(ReadFile(NetscapeFile()), "name=\"Ban On old\"\r\nname=\"Ban On spam@example.org\"\r\nenabled=\"yes\"\r\n"
                                        "description=\"Gorvane v1.0 Ban\"\r\ntype=\"1\"\r\naction=\"Delete\"\r\n"
                                        "condition=\"(from,contains,spam@example.org)\"\r\n");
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
    main.edEmail->setText("spam@example.org");
    main.btnIgnore->click();
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Gorvane v1.0");
    EXPECT_EQ(boxes_.boxes()[0].icon, MessageIcon::Stop);
    EXPECT_EQ(boxes_.boxes()[0].text, "The file C:\\PMAIL\\mail\\Winrules.pmq is in use by another program. Try "
                                      "again when it is closed.\n\n"
                                      "File as typed: C:\\PMAIL\\mail\\Winrules.pmq\n"
                                      "On this computer: " + PegasusFile() + "\n"
                                      "Close Pegasus or the program that holds the file.");
    EXPECT_EQ(main.Caption(), "Gorvane v1.0");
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

// The three ways of leaving a dialog without OK.
enum class Leave { Cancel, Escape, CloseButton };
const Leave kLeaves[] = {Leave::Cancel, Leave::Escape, Leave::CloseButton};

void LeaveWithoutOk(platform::ui::Dialog& dialog, QPushButton* cancel, Leave leave)
{
    switch (leave) {
    case Leave::Cancel: cancel->click(); break;
    case Leave::Escape: QTest::keyClick(&dialog, Qt::Key_Escape); break;
    case Leave::CloseButton: dialog.close(); break;
    }
}

// Cancel, Esc and the close box keep nothing: not in the settings file, not in the next
// showing, not in the main window's copy. OK keeps what was typed.
TEST_F(MainWindowTest, OptionsLeftWithoutOkKeepNothing)
{
    auto program = Start();
    gorvane::TfrmMain& main = *program->MainWindow();
    const std::string stored = ReadFile(StoreFile());
    for (Leave leave : kLeaves) {
        SCOPED_TRACE(static_cast<int>(leave));
        InOptions(*program, [leave](gorvane::TfrmOptions& options) {
            options.edPegasus->setText("C:\\PMAILvv");
            options.cbNotify->setChecked(true);
            options.edServer->setText("mail.example.org");
            LeaveWithoutOk(options, options.btnCancel, leave);
        });
        EXPECT_EQ(ReadFile(StoreFile()), stored);
        EXPECT_EQ(main.Settings().PegasusDir, "C:\\PMAIL");
        std::string shown;
        bool notify = true;
        InOptions(*program, [&](gorvane::TfrmOptions& options) {
            shown = options.edPegasus->text().toStdString();
            notify = options.cbNotify->isChecked() || options.edServer->isEnabled();
            options.btnCancel->click();
        });
        EXPECT_EQ(shown, "C:\\PMAIL");
        EXPECT_FALSE(notify);
    }
    InOptions(*program, [](gorvane::TfrmOptions& options) {
        options.edPegasus->setText("D:\\MAIL");
        options.btnOk->click();
    });
    EXPECT_EQ(main.Settings().PegasusDir, "D:\\MAIL");
    EXPECT_EQ(StoredOption("edPegasus_Text"), "D:\\MAIL");
}

// "Server..." and "Sieve..." left without OK put their boxes back, and a password typed there
// goes to the keyring only once OK ends the options dialog too.
TEST_F(MainWindowTest, ServerAndSieveLeftWithoutOkKeepNothing)
{
    WriteStoredOptions("\"cbNotify_Checked\"=\"True\"\r\n\"edServer_Text\"=\"smtp.example.org\"\r\n"
                       "\"edPort_Text\"=\"587\"\r\n");
    auto program = Start();
    std::map<std::string, std::string> keyring;
    program->Options()->SetPasswordKeeper(std::make_unique<gorvane::options::PasswordKeeper>(
        std::make_unique<testsupport::MemoryKeyring>(&keyring), nullptr));
    const std::string stored = ReadFile(StoreFile());
    const auto edit = [](gorvane::TfrmLogin& login) {
        if (login.edServer)
            login.edServer->setText("sieve.example.org");
        login.edPort->setText("2525");
        login.cmbSecurity->setCurrentIndex(login.cmbSecurity->count() - 1);
        login.edUser->setText("someone");
        login.edPassword->setText("secret");
    };
    for (const bool sieve : {false, true}) {
        for (Leave leave : kLeaves) {
            SCOPED_TRACE(std::to_string(sieve) + " " + std::to_string(static_cast<int>(leave)));
            InOptions(*program, [&](gorvane::TfrmOptions& options) {
                gorvane::TfrmLogin& login = sieve ? static_cast<gorvane::TfrmLogin&>(*options.frmSieve)
                                                  : static_cast<gorvane::TfrmLogin&>(*options.frmServer);
                const QString port = login.edPort->text();
                const QString security = login.cmbSecurity->currentText();
                QTimer::singleShot(0, &login, [&] {
                    edit(login);
                    LeaveWithoutOk(login, login.btnCancel, leave);
                });
                (sieve ? options.btnSieve : options.btnServer)->click();
                EXPECT_EQ(login.edPort->text(), port);
                EXPECT_EQ(login.cmbSecurity->currentText(), security);
                EXPECT_EQ(login.edUser->text(), "");
                options.btnOk->click();
            });
            EXPECT_EQ(ReadFile(StoreFile()), stored);
            EXPECT_TRUE(keyring.empty());
        }
        // OK there and Cancel in the options dialog: nothing either.
        InOptions(*program, [&](gorvane::TfrmOptions& options) {
            gorvane::TfrmLogin& login = sieve ? static_cast<gorvane::TfrmLogin&>(*options.frmSieve)
                                              : static_cast<gorvane::TfrmLogin&>(*options.frmServer);
            QTimer::singleShot(0, &login, [&] {
                edit(login);
                login.btnOk->click();
            });
            (sieve ? options.btnSieve : options.btnServer)->click();
            EXPECT_EQ(login.edUser->text(), "someone");
            options.btnCancel->click();
        });
        EXPECT_EQ(ReadFile(StoreFile()), stored);
        EXPECT_TRUE(keyring.empty());
        EXPECT_EQ((sieve ? program->Options()->frmSieve->edUser : program->Options()->frmServer->edUser)->text(), "");
    }
    // And OK in both keeps both.
    InOptions(*program, [&](gorvane::TfrmOptions& options) {
        QTimer::singleShot(0, options.frmServer, [&] {
            options.frmServer->edUser->setText("me");
            options.frmServer->edPassword->setText("secret");
            options.frmServer->btnOk->click();
        });
        options.btnServer->click();
        options.btnOk->click();
    });
    EXPECT_EQ(StoredOption("edUser_Text"), "me");
    EXPECT_EQ(keyring["me@smtp.example.org"], "secret");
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
    main.edEmail->setText("a\\b@x.org");
    main.btnIgnore->click();
    const std::string filters = "version=\"9\"\nlogging=\"no\"\nname=\"Ban On a\\\\b@x.org\"\nenabled=\"yes\"\n"
                                "type=\"17\"\naction=\"Delete\"\ncondition=\"AND (from,contains,a\\\\b@x.org)\"\n";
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
                                      "leave out a filter added while it runs.\n\n"
                                      "Folder: " + account + "\n"
                                      "Quit Thunderbird, then press Reject! again.");
    // The earlier "Done!" is not this ban's.
    EXPECT_EQ(main.Caption(), "Gorvane v1.0");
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

// A later start's window; a first start's line under the address box is FirstStartTest's.
TEST_F(MainWindowTest, LayoutAndFocusOrder)
{
    WriteStoredOptions("\"edPegasus_Text\"=\"C:\\\\PMAIL\"\r\n");
    auto program = Start();
    gorvane::TfrmMain& main = *program->MainWindow();
    EXPECT_EQ(main.size(), QSize(383, 88));
    EXPECT_EQ(main.minimumSize(), main.maximumSize());
    EXPECT_FALSE(main.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(main.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(main.cmbClient->width(), 295);
    EXPECT_EQ(main.edEmail->width(), 295);
    QStringList items;
    for (int i = 0; i < main.cmbClient->count(); ++i)
        items << main.cmbClient->itemText(i);
    EXPECT_EQ(items, QStringList({"Pegasus v2.54", "Eudora Pro v2.1.2", "Netscape v4.0", "Thunderbird",
                                  "Sieve filter on the server"}));
    EXPECT_FALSE(main.cmbClient->isEditable());

    QPushButton* buttons[] = {main.btnIgnore, main.btnBans, main.btnOptions, main.btnAbout, main.btnClose};
    const char* texts[] = {"&Reject!", "&Bans...", "&Options...", "&About...", "&Close"};
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        EXPECT_EQ(buttons[i]->size(), QSize(75, 25));
        EXPECT_EQ(buttons[i]->text(), texts[i]);
        if (i > 0) {
            EXPECT_GT(buttons[i]->x(), buttons[i - 1]->x());
        }
    }
    std::vector<QString> expected = {"edEmail",  "btnIgnore", "btnBans",   "btnAbout",
                                     "btnClose", "cmbClient", "btnOptions"};
    EXPECT_EQ(testsupport::FocusOrder(main.edEmail), expected);
}

// A screen reader sees the main window as a frame that bears the program's title, and each
// label's "&" takes Alt to its box.
TEST_F(MainWindowTest, AScreenReaderSeesAFrameWithItsTitle)
{
    WriteStoredOptions("\"edPegasus_Text\"=\"C:\\\\PMAIL\"\r\n");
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
