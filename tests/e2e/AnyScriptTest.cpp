// Names and folders in the scripts of a desktop's languages, each through the whole program:
// typed into Options as an input method commits them, stored, read back by a second start,
// used as the Pegasus folder (a Linux path, and a Windows path on drive C:), and mailed as the
// sender's name to a real SMTP server (aiosmtpd on port 25 of 127.0.0.1, in this test's own
// network), whose message Python's email package decodes. mailsend carries each text as a
// subject too.
#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/options/OptionsDialog.h"
#include "app/options/ServerDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/SingleLineEdit.h"
#include "tests/e2e/MailPeers.h"
#include "tests/support/EventLoop.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tests/support/WinePrefix.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::PathExists;
using testsupport::ReadFile;
using testsupport::WriteFile;

const std::string kBanned = "banned@example.org";

struct Script {
    const char* label;
    const char* name;    // "Your Name"
    const char* folder;  // the Pegasus folder's name
    const char* subject; // long enough to take several encoded words
    bool windows1252;    // whether the settings file can stay in REGEDIT4
};

// The names fit one encoded word each: the email package of Debian 12's Python keeps the space
// between two encoded words of a display name (RFC 2047 says to drop it; later versions do).
const Script kScripts[] = {
    {"Turkish", "İlkay Işık Şahin Ağaoğlu", "Posta İı şŞ ğ", "Ağaoğlu'nun İstanbul'daki şişeleri ığdır", false},
    {"German", "Jürgen Groß", "Grüße ß ü", "Grüße aus Köln, mit Soße und Spaß für Jürgen Groß", true},
    {"Greek", "Σοφία Ζωή", "Αλληλογραφία", "Σοφία Παπαδοπούλου, καλημέρα από την Αθήνα", false},
    {"CJK", "山田 太郎", "メール 東京", "東京都の山田太郎さんへのお知らせです", false},
    {"emoji", "Ana 😀 Lima", "post 📬", "Ana 😀 Lima 📬 sends 🎉 and 🚀 to everyone 👋", false},
};

// Types text as an input method delivers it: each character committed on its own.
void Type(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    box->del();
    for (qsizetype at = 0; at < text.size(); ++at) {
        QString character(text[at]);
        if (text[at].isHighSurrogate() && at + 1 < text.size())
            character += text[++at];
        QInputMethodEvent commit;
        commit.setCommitString(character);
        QApplication::sendEvent(box, &commit);
    }
}

class AnyScriptTest : public testing::Test {
protected:
    AnyScriptTest()
    {
        std::filesystem::create_directories(store_);
        platform::ui::Application::SetExeName(home_ / "gorvane");
        platform::ui::Application::ClearTerminated();
    }

    void SetUp() override { ASSERT_EQ(sink_.Start(store_, 25), ""); }

    ~AnyScriptTest() override { platform::ui::Application::ClearTerminated(); }

    // Opens Options, types the name and folder, switches the notice on, chooses the test's
    // server (plain text on port 25) under Server... and presses OK.
    static void TypeOptions(gorvane::Program& program, const QString& name, const QString& folder)
    {
        gorvane::TfrmOptions& options = *program.Options();
        QTimer::singleShot(0, &options, [&options, name, folder] {
            Type(options.edPegasus->edit(), folder);
            options.cbNotify->setChecked(true);
            Type(options.edServer, "localhost");
            Type(options.edRAddress, "me@example.org");
            Type(options.edName, name);
            QTimer::singleShot(0, options.frmServer, [&options] {
                gorvane::TfrmServer& server = *options.frmServer;
                server.cmbSecurity->setCurrentText("None");
                Type(server.edPort, "25");
                server.btnOk->click();
            });
            options.btnServer->click();
            options.btnOk->click();
        });
        program.MainWindow()->btnOptions->click();
    }

    // The next message the server keeps, as Python's email package reads it.
    QJsonObject NextMessage()
    {
        const std::string file = store_ + "/message-" + std::to_string(++messages_) + ".eml";
        EXPECT_TRUE(testsupport::RunUntil([&] { return PathExists(file); })) << file;
        std::string error;
        QJsonObject message = e2e::ParseMessage(file, error);
        EXPECT_EQ(error, "");
        EXPECT_EQ(e2e::Strings(message["defects"]), std::vector<std::string>{});
        return message;
    }

    testsupport::TempDir home_;
    testsupport::ScopedEnvironment config_{"XDG_CONFIG_HOME", home_ / "config"};
    testsupport::WinePrefix prefix_;
    testsupport::MessageBoxRecorder boxes_;
    const std::string store_ = home_ / "store";
    e2e::SmtpSink sink_;
    int messages_ = 0;
};

TEST_F(AnyScriptTest, NamesAndFoldersSurviveTheWholeWay)
{
    for (const Script& script : kScripts) {
        for (const bool onDriveC : {false, true}) {
            SCOPED_TRACE(std::string(script.label) + (onDriveC ? ", a Windows path" : ", a Linux path"));
            const std::string name = script.name;
            const std::string folderText = onDriveC ? "C:\\" + std::string(script.folder)
                                                    : home_ / ("mail/" + std::string(script.folder));
            const std::string ruleFile = onDriveC ? prefix_.InDriveC(std::string(script.folder) + "/mail/Winrules.pmq")
                                                  : folderText + "/mail/Winrules.pmq";
            WriteFile(ruleFile, "");
            // The notice as the desktop's editor saves it: UTF-8.
            WriteFile(home_ / "gorvane.dat", "Merhaba, " + name + ".\n");
            std::filesystem::remove_all(home_ / "config");
            boxes_.clear();

            {
                gorvane::Program first;
                ASSERT_TRUE(first.Started());
                first.MainWindow()->show();
                TypeOptions(first, QString::fromStdString(name), QString::fromStdString(folderText));
                EXPECT_EQ(first.MainWindow()->Settings().SenderName, name);
                EXPECT_EQ(first.MainWindow()->Settings().PegasusDir, folderText);
            }
            const std::string file = ReadFile(home_ / "config/gorvane/HKEY_CURRENT_USER.reg");
            EXPECT_TRUE(file.starts_with(script.windows1252 ? "REGEDIT4\r\n" : "\xFF\xFEW\0i\0n\0d\0o\0w\0s\0"))
                << file.substr(0, 20);

            gorvane::Program second;
            ASSERT_TRUE(second.Started());
            gorvane::TfrmMain& main = *second.MainWindow();
            main.show();
            ASSERT_TRUE(testsupport::RunUntil([&main] { return main.SettingsLoaded(); }));
            EXPECT_EQ(second.Options()->edName->text().toStdString(), name);
            EXPECT_EQ(second.Options()->edPegasus->text().toStdString(), folderText);
            EXPECT_EQ(main.Settings().SenderName, name);
            EXPECT_EQ(main.Settings().PegasusDir, folderText);

            main.edEmail->setText(QString::fromStdString(kBanned));
            main.btnIgnore->click();
            EXPECT_TRUE(testsupport::RunUntil([&] { return main.Caption() == "Gorvane v1.0- Done!"; }))
                << main.Caption();
            const std::string rule = ReadFile(ruleFile);
            EXPECT_EQ(rule.size(), 96u);
            EXPECT_NE(rule.find(kBanned), std::string::npos);
            for (const auto& box : boxes_.boxes())
                ADD_FAILURE() << box.text;

            const QJsonObject message = NextMessage();
            EXPECT_EQ(e2e::Mailboxes(message["from"]), std::vector<std::string>{name + " <me@example.org>"});
            EXPECT_EQ(e2e::Bytes(message["body_hex"]), "Merhaba, " + name + ".\n\n");
            EXPECT_EQ(message["body_charset"].toString().toStdString(), "utf-8");
        }

        // A subject and a name in the script, through mailsend.
        const e2e::Finished sent = e2e::RunToEnd(
            MAILSEND_PROGRAM, {"--server", "127.0.0.1", "--from", "me@example.org", "--from-name", script.name,
                               "--to", kBanned, "--subject", script.subject, "--quiet"});
        EXPECT_EQ(sent.status, 0) << sent.out << sent.err;
        const QJsonObject message = NextMessage();
        EXPECT_EQ(message["subject"].toString().toStdString(), script.subject) << script.label;
        EXPECT_EQ(e2e::Mailboxes(message["from"]), std::vector<std::string>{std::string(script.name) + " <me@example.org>"})
            << script.label;
    }
}

// The rule files keep their byte format: an address that Windows-1252 can't hold gives the box
// that names the character, no rule file is touched, and no notice goes out.
TEST_F(AnyScriptTest, AnAddressOutsideWindows1252WritesNoRuleAnywhere)
{
    const std::string pegasus = prefix_.InDriveC("PMAIL/mail/Winrules.pmq");
    const std::string eudora = prefix_.InDriveC("EUDORA/filters.pce");
    const std::string netscape = prefix_.InDriveC("Program Files/Netscape/Users/MyAccount/Mail/rules.dat");
    for (const std::string& file : {pegasus, eudora, netscape})
        WriteFile(file, "old rules\r\n");
    WriteFile(home_ / "gorvane.dat", "Merhaba.\n");
    WriteFile(home_ / "config/gorvane/HKEY_CURRENT_USER.reg",
              "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Vorlak\\Mobrey\\Options]\r\n\"cbNotify_Checked\"=\"True\"\r\n"
              "\"edServer_Text\"=\"localhost\"\r\n\"edRAddress_Text\"=\"me@example.org\"\r\n");

    gorvane::Program program;
    ASSERT_TRUE(program.Started());
    gorvane::TfrmMain& main = *program.MainWindow();
    main.show();
    for (int client = 0; client < 3; ++client) {
        boxes_.clear();
        main.cmbClient->setCurrentIndex(client);
        main.edEmail->setText("ayşe@example.org");
        main.btnIgnore->click();
        ASSERT_EQ(boxes_.boxes().size(), 1u) << client;
        EXPECT_EQ(boxes_.boxes()[0].caption, "Gorvane v1.0");
        EXPECT_EQ(boxes_.boxes()[0].text,
                  "The rule file can't hold the character \"ş\" (U+015F) of this address, so no rule was written.");
        EXPECT_EQ(main.Caption(), "Gorvane v1.0");
    }
    for (const std::string& file : {pegasus, eudora, netscape})
        EXPECT_EQ(ReadFile(file), "old rules\r\n") << file;
    testsupport::RunFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(PathExists(store_ + "/message-1.eml"));
}

} // namespace
