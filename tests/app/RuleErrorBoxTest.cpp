// The boxes of a rule that could not be written, through the main window: the writer's own
// line first, then the folder or file as typed and as on disk, and what mends it.
#include "app/MainWindow.h"
#include "app/Program.h"
#include "platform/ui/SingleLineEdit.h"
#include "tests/app/AppFixture.h"
#include "tests/support/WithoutPermissionOverride.h"

#include <QComboBox>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::ui::MessageIcon;
using testsupport::WriteFile;

// Each call of RejectWith runs a program of its own, but the boxes recorded belong to the fixture
// and pile up over a test. A test that calls it more than once must clear them in between, or the
// count of one fails.
class RuleErrorBoxTest : public testsupport::AppFixture {
protected:
    // Presses "Reject!" for the client with the stored options given; the one box it showed.
    std::string RejectWith(int client, std::string_view storedOptions)
    {
        // Stored before the program starts, so that the window opens with these folders. An empty
        // string leaves the client's default folder in force, such as C:\PMAIL.
        WriteStoredOptions(storedOptions);
        auto program = Start();
        gorvane::TfrmMain& main = *program->MainWindow();
        // The index picks the client: 0 is Pegasus, 1 Eudora, 2 Netscape and 3 Thunderbird.
        main.cmbClient->setCurrentIndex(client);
        main.edEmail->setText("spam@example.org");
        main.btnIgnore->click();
        EXPECT_EQ(main.Caption(), "Gorvane v1.0") << "no failure leaves the caption at \"Adding filter...\"";
        // Checked before the first box is read, since indexing an empty list is undefined. ASSERT
        // cannot be used in a function that returns a value, so the failure is added by hand and
        // the empty text then fails the caller's comparison as well.
        if (boxes_.boxes().size() != 1) {
            ADD_FAILURE() << boxes_.boxes().size() << " boxes";
            return {};
        }
        EXPECT_EQ(boxes_.boxes()[0].caption, "Gorvane v1.0");
        EXPECT_EQ(boxes_.boxes()[0].icon, MessageIcon::Stop);
        return boxes_.boxes()[0].text;
    }

    // The host's path of a file on the prefix's drive C, written with forward slashes and no
    // leading one. It only joins text and creates nothing.
    std::string DriveC(std::string_view rest) const { return prefix_.path() + "/drive_c/" + std::string(rest); }
};

TEST_F(RuleErrorBoxTest, AMissingRuleFileNamesTheFolderAsTypedAndOnDiskAndWhatMakesTheFile)
{
    // Only the folder is made, without mail/Winrules.pmq, so the folder can be shown on disk while
    // the rule file is missing.
    std::filesystem::create_directories(DriveC("PMAIL"));
    EXPECT_EQ(RejectWith(0, ""),
              "I think you have selected the wrong directory. I couldn't find \\mail\\Winrules.pmq in it.\n\n"
              "Folder as typed: C:\\PMAIL\n"
              "On this computer: " + DriveC("PMAIL") + "\n"
              "Start Pegasus once so that it makes its rule file, or choose its folder in Options.");
}

// The folder's case on disk is the one shown, as Wine matches it.
TEST_F(RuleErrorBoxTest, AFolderTypedInAnotherCaseIsShownAsItIsOnDisk)
{
    std::filesystem::create_directories(DriveC("Program Files/Netscape/Users/MyAccount"));
    // Stored options double each backslash and the C++ literal doubles it again: four here are two
    // in the stored text and one in the box. The typed line keeps the lower case, and only the
    // line for this computer takes the case of the folder made above.
    EXPECT_EQ(RejectWith(2, "\"edNetscape_Text\"=\"c:\\\\program files\\\\netscape\\\\users\\\\myaccount\"\r\n"),
              "I think you have selected the wrong directory. I couldn't find \\Mail\\rules.dat in it.\n\n"
              "Folder as typed: c:\\program files\\netscape\\users\\myaccount\n"
              "On this computer: " + DriveC("Program Files/Netscape/Users/MyAccount") + "\n"
              "Make one mail filter in Netscape so that it makes its rule file, or choose its profile folder in "
              "Options.");
}

TEST_F(RuleErrorBoxTest, AFolderOnADriveThatWineLacksSaysSo)
{
    // With no drive D there is no host path to show, so the second line gives the reason and names
    // the prefix instead.
    EXPECT_EQ(RejectWith(1, "\"edEudora_Text\"=\"D:\\\\EUDORA\"\r\n"),
              "I think you have selected the wrong directory. I couldn't find filters.pce in it.\n\n"
              "Folder as typed: D:\\EUDORA\n"
              "On this computer: nothing, for its drive is not set up in the Wine prefix " + prefix_.path() + "\n"
              "Make one filter in Eudora so that it makes its filter file, or choose its folder in Options.");
}

// A host path is already what is on disk: it is named once.
TEST_F(RuleErrorBoxTest, AHostFolderIsNamedOnce)
{
    const std::string folder = folder_ / "no thunderbird here";
    // The folder exists, so what fails is not its absence: it lies in no Thunderbird profile, and
    // the box still says that the account folder was not found.
    std::filesystem::create_directories(folder);
    EXPECT_EQ(RejectWith(3, "\"edThunderbird_Text\"=\"" + folder + "\"\r\n"),
              "I think you have selected the wrong directory. I couldn't find the Thunderbird account folder " +
                  folder + ".\n\n"
              "Folder: " + folder + "\n"
              "Choose the folder of the Thunderbird account in Options: the one in the profile that holds its Mail "
              "or ImapMail folder.");
}

// Thunderbird's own refusals take the same shape: its line, where, and what mends it.
TEST_F(RuleErrorBoxTest, ThunderbirdsRefusalsNameWhereAndWhatMendsThem)
{
    // The account lies two levels below its profile. profiles.ini names the profile relative to
    // its own folder, which is what IsRelative=1 means.
    const std::string profile = folder_ / "home/.thunderbird/p.default";
    const std::string account = profile + "/ImapMail/imap.example.org";
    std::filesystem::create_directories(account);
    WriteFile(folder_ / "home/.thunderbird/profiles.ini", "[Profile0]\nName=default\nIsRelative=1\nPath=p.default\n");
    const std::string stored = "\"edThunderbird_Text\"=\"" + account + "\"\r\n";

    // With no folder set there is no place to name, so this box goes straight from the refusal to
    // what mends it.
    EXPECT_EQ(RejectWith(3, "\"edThunderbird_Text\"=\"\"\r\n"),
              "No Thunderbird account folder is set in Options.\n\n"
              "Choose the folder of the Thunderbird account in Options: the one in the profile that holds its Mail "
              "or ImapMail folder.");
    // The next RejectWith expects exactly one box in the list.
    boxes_.clear();

    // The last line is no key with a quoted value, so reading stops there, after a filter that is
    // still good.
    WriteFile(account + "/msgFilterRules.dat", "version=\"9\"\nlogging=\"no\"\nname=\"Mine\"\nnonsense\n");
    EXPECT_EQ(RejectWith(3, stored),
              "Thunderbird's filter file is damaged: Thunderbird stops reading it before its end, and would never "
              "read a filter added there, so no rule was written.\n\n"
              "File: " + account + "/msgFilterRules.dat\n"
              "Change any filter in Thunderbird's Message Filters window so that it writes the file anew from what "
              "it reads, or mend the file in a text editor; then quit Thunderbird and press Reject! again.");
    boxes_.clear();

    // The damaged file has to go first, so that the box below can come only from the lock.
    std::filesystem::remove(account + "/msgFilterRules.dat");
    ASSERT_EQ(::symlink(("127.0.0.1:+" + std::to_string(::getpid())).c_str(), (profile + "/lock").c_str()), 0);
    EXPECT_EQ(RejectWith(3, stored),
              "Close Thunderbird first. It writes its filters anew when it ends, and would leave out a filter added "
              "while it runs.\n\n"
              "Folder: " + account + "\n"
              "Quit Thunderbird, then press Reject! again.");
}

TEST_F(RuleErrorBoxTest, AReadOnlyTextFileNamesTheFileAndHowToMakeItWritable)
{
    const std::string file = DriveC("EUDORA/filters.pce");
    WriteFile(file, "");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    // Root may write a file whatever its mode says, so without this the ban could succeed when the
    // tests run as root. It is a named object because it must last until the end of the test; a
    // temporary would be gone before the button is pressed.
    testsupport::WithoutPermissionOverride asAUser;
    EXPECT_EQ(RejectWith(1, ""),
              "File access denied.\n\n"
              "File as typed: C:\\EUDORA\\filters.pce\n"
              "On this computer: " + file + "\n"
              "Make the file writable for you (it may be marked read-only, or belong to another user), then press "
              "Reject! again.");
}

TEST_F(RuleErrorBoxTest, APegasusFileThatCannotBeReadNamesPegasusAsTheLikelyHolder)
{
    const std::string file = DriveC("PMAIL/mail/Winrules.pmq");
    WriteFile(file, "");
    // Mode 0 forbids reading too, unlike the 0444 of the Eudora test, so here the file cannot even
    // be opened to look at its rules.
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    testsupport::WithoutPermissionOverride asAUser;
    EXPECT_EQ(RejectWith(0, ""),
              "Cannot open file C:\\PMAIL\\mail\\Winrules.pmq.\n\n"
              "File as typed: C:\\PMAIL\\mail\\Winrules.pmq\n"
              "On this computer: " + file + "\n"
              "Close Pegasus, which keeps the file open while it runs, and make sure that you may read the file; "
              "then press Reject! again.");
}

// Success is told on the desktop: which address, in which client, in which file; a failure is not.
TEST_F(RuleErrorBoxTest, AWrittenRuleIsToldOnTheDesktopAndAFailedOneIsNot)
{
    // Only Eudora's file is made. The ban for Eudora can therefore be written, while the later one
    // for Pegasus finds no rule file and fails.
    WriteFile(DriveC("EUDORA/filters.pce"), "");
    auto program = Start();
    gorvane::TfrmMain& main = *program->MainWindow();
    main.cmbClient->setCurrentIndex(1);
    main.edEmail->setText("spam@example.org");
    main.btnIgnore->click();
    EXPECT_EQ(desktopNotices_, std::vector<std::string>{"Sender banned: spam@example.org is banned in Eudora Pro "
                                                        "v2.1.2: the rule is in C:\\EUDORA\\filters.pce."});
    main.cmbClient->setCurrentIndex(0);
    main.btnIgnore->click();
    // The list is not cleared between the two presses, so a size still at 1 means that the failure
    // added no notice.
    EXPECT_EQ(desktopNotices_.size(), 1u);
}

// A refused address ends "Reject!" too: an earlier "Done!" is not this ban's.
TEST_F(RuleErrorBoxTest, ARefusedAddressGivesTheTitleBack)
{
    WriteFile(DriveC("PMAIL/mail/Winrules.pmq"), "");
    auto program = Start();
    gorvane::TfrmMain& main = *program->MainWindow();
    main.edEmail->setText("spam@example.org");
    main.btnIgnore->click();
    // Without this the last check would prove nothing, since a first ban that failed would leave
    // the plain caption as well. Both presses must happen in one program, which is why RejectWith
    // is not used here.
    ASSERT_EQ(main.Caption(), "Gorvane v1.0- Done!");
    // 85 + 6 = 91 characters, one more than the 90 bytes that the address field of a Pegasus
    // record holds.
    main.edEmail->setText(QString::fromStdString(std::string(85, 'a') + "@x.org"));
    main.btnIgnore->click();
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].icon, MessageIcon::Stop);
    EXPECT_EQ(main.Caption(), "Gorvane v1.0");
}

} // namespace
