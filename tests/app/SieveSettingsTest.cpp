// The server's Sieve filter in the windows: "Sieve..." and what it stores, the password kept
// out of the settings file, and what "Reject!" does before and after a session. (Sessions with a
// real server are the Dovecot tests'.)
#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/ban/BansWindow.h"
#include "app/options/OptionsDialog.h"
#include "app/options/PasswordKeeper.h"
#include "app/options/SieveDialog.h"
#include "mail/Inetmail/SendMail.h"
#include "mail/ManageSieve/ManageSieve.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SingleLineEdit.h"
#include "tests/app/AppFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/MemoryKeyring.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gmock/gmock.h>

namespace {

using gorvane::Program;
using testing::HasSubstr;
using testing::Not;
using testsupport::ReadFile;
using Outcome = gorvane::options::Keyring::Outcome;

class SieveSettingsTest : public testsupport::AppFixture {
protected:
    Program& Start()
    {
        program_ = std::make_unique<Program>();
        EXPECT_TRUE(program_->Started());
        program_->Options()->SetPasswordKeeper(std::make_unique<gorvane::options::PasswordKeeper>(
            std::make_unique<testsupport::MemoryKeyring>(&keyring_), nullptr));
        ShowUntilSettingsLoaded(*program_);
        return *program_;
    }

    gorvane::TfrmMain& Main() { return *program_->MainWindow(); }
    gorvane::TfrmSieve& Sieve() { return *program_->Options()->frmSieve; }

    // Opens "Options...", then "Sieve...", lets `edit` change it, and presses OK in both.
    void EditSieve(std::function<void(gorvane::TfrmSieve&)> edit)
    {
        gorvane::TfrmOptions& options = *program_->Options();
        QTimer::singleShot(0, &options, [&options, edit] {
            // Apart from the notification, and so never disabled with it.
            EXPECT_FALSE(options.cbNotify->isChecked());
            EXPECT_TRUE(options.btnSieve->isEnabled());
            QTimer::singleShot(0, options.frmSieve, [&options, edit] {
                edit(*options.frmSieve);
                options.frmSieve->btnOk->click();
            });
            options.btnSieve->click();
            options.btnOk->click();
        });
        Main().btnOptions->click();
    }

    std::map<std::string, std::string> keyring_;
    std::unique_ptr<Program> program_;
};

TEST_F(SieveSettingsTest, ANewStoreStartsWithPort4190AndStartTls)
{
    Start();
    EXPECT_EQ(Sieve().edPort->text().toStdString(), "4190");
    EXPECT_EQ(Sieve().cmbSecurity->currentText().toStdString(), "STARTTLS");
    EXPECT_EQ(StoredOption("edSieveServer_Text"), "");
    EXPECT_EQ(StoredOption("edSievePort_Text"), "4190");
    EXPECT_EQ(StoredOption("cmbSieveSecurity_CurrentText"), "STARTTLS");
    EXPECT_EQ(StoredOption("edSieveUser_Text"), "");
    EXPECT_EQ(Main().Settings().SievePort, 4190);
    EXPECT_EQ(Main().Settings().SieveSecurity, mail::TSecurity::StartTls);
}

TEST_F(SieveSettingsTest, TheDialogStoresServerPortSecurityAndUserButThePasswordOnlyInTheKeyring)
{
    Start();
    const std::string password = "s\xC3\xAF" "eve-unique-5520";
    EditSieve([&](gorvane::TfrmSieve& sieve) {
        sieve.edServer->setText("imap.example.org");
        sieve.edPort->setText("2000");
        sieve.cmbSecurity->setCurrentText("TLS");
        sieve.edUser->setText("me@example.org");
        sieve.edPassword->setText(QString::fromStdString(password));
    });
    const gorvane::SettingsSnapshot& settings = Main().Settings();
    EXPECT_EQ(settings.SieveServer, "imap.example.org");
    EXPECT_EQ(settings.SievePort, 2000);
    EXPECT_EQ(settings.SieveSecurity, mail::TSecurity::Tls);
    EXPECT_EQ(settings.SieveUser, "me@example.org");
    EXPECT_EQ(StoredOption("edSieveServer_Text"), "imap.example.org");
    EXPECT_EQ(StoredOption("edSievePort_Text"), "2000");
    EXPECT_EQ(StoredOption("cmbSieveSecurity_CurrentText"), "TLS");
    EXPECT_EQ(StoredOption("edSieveUser_Text"), "me@example.org");
    // Apart from an SMTP login of the same user on the same host.
    EXPECT_EQ(keyring_, (std::map<std::string, std::string>{{"me@example.org@imap.example.org:2000", password}}));
    EXPECT_THAT(ReadFile(StoreFile()), Not(HasSubstr("unique-5520")));
    EXPECT_EQ(Sieve().edPassword->text().toStdString(), "");
}

TEST_F(SieveSettingsTest, CancelPutsTheValuesBack)
{
    Start();
    QTimer::singleShot(0, &Sieve(), [this] {
        Sieve().edServer->setText("elsewhere.example.org");
        Sieve().edPort->setText("1");
        Sieve().btnCancel->click();
    });
    EXPECT_EQ(Sieve().Execute(), platform::ui::mrCancel);
    EXPECT_EQ(Sieve().edServer->text().toStdString(), "");
    EXPECT_EQ(Sieve().edPort->text().toStdString(), "4190");
}

TEST_F(SieveSettingsTest, RejectWithoutAServerAsksForOneAndStartsNoSession)
{
    Start();
    Main().cmbClient->setCurrentText(gorvane::TfrmMain::kSieveClient);
    Main().edEmail->setText("spam@example.org");
    Main().btnIgnore->click();
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text, "The Sieve filter on the server needs the mail server and your user name "
                                      "there: set them in Options, Sieve...");
    EXPECT_FALSE(Main().SieveFilter1->Busy());
    EXPECT_EQ(Main().PendingSieveBans(), 0u);
    EXPECT_EQ(Main().Caption(), "Gorvane v1.0");
}

// The keyring holds no password and none is typed: neither "Reject!" nor the Bans window starts
// a session, which would log in with an empty one.
TEST_F(SieveSettingsTest, WithoutAPasswordNoSessionStarts)
{
    WriteStoredOptions("\"edSieveServer_Text\"=\"127.0.0.1\"\r\n\"edSievePort_Text\"=\"1\"\r\n"
                       "\"edSieveUser_Text\"=\"me\"\r\n");
    Start();
    Main().cmbClient->setCurrentText(gorvane::TfrmMain::kSieveClient);
    for (const char* address : {"spam@example.org", "other@example.org"}) {
        Main().edEmail->setText(address);
        Main().btnIgnore->click();
        EXPECT_FALSE(Main().SieveFilter1->Busy()) << address;
        EXPECT_EQ(Main().PendingSieveBans(), 0u) << address;
        EXPECT_EQ(Main().Caption(), "Gorvane v1.0") << address;
    }

    bool busy = true;
    std::string status;
    QTimer::singleShot(0, [&] {
        auto* bans = qobject_cast<gorvane::TfrmBans*>(QApplication::activeModalWidget());
        ASSERT_NE(bans, nullptr);
        busy = bans->Busy();
        status = bans->lblStatus->text().toStdString();
        bans->btnClose->click();
    });
    Main().btnBans->click();
    EXPECT_FALSE(busy);
    EXPECT_EQ(status, "Without a password nothing was sent to the server.");
    EXPECT_TRUE(boxes_.boxes().empty()) << boxes_.boxes()[0].text;
}

TEST_F(SieveSettingsTest, AServerThatCannotBeReachedShowsItsBoxAndSendsNoNotice)
{
    // Port 1 of 127.0.0.1 in this test's own network: nothing listens there.
    WriteStoredOptions("\"edSieveServer_Text\"=\"127.0.0.1\"\r\n\"edSievePort_Text\"=\"1\"\r\n"
                       "\"edSieveUser_Text\"=\"me\"\r\n\"cbNotify_Checked\"=\"True\"\r\n"
                       "\"edServer_Text\"=\"127.0.0.1\"\r\n");
    Start();
    keyring_["me@127.0.0.1:1"] = "secret";
    Main().cmbClient->setCurrentText(gorvane::TfrmMain::kSieveClient);
    Main().edEmail->setText("spam@example.org");
    Main().btnIgnore->click();
    EXPECT_EQ(Main().Caption(), "Gorvane v1.0- Adding filter...");
    ASSERT_TRUE(testsupport::RunUntil([&] { return Main().PendingSieveBans() == 0; }));
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Sieve Connection Error");
    EXPECT_THAT(boxes_.boxes()[0].text, testing::StartsWith("Gorvane could not reach the Sieve service of your mail "
                                                            "server. Check the server and port in Options, Sieve..."));
    EXPECT_THAT(boxes_.boxes()[0].text, testing::EndsWith("\n\nThe Sieve service asked was 127.0.0.1, port 1; "
                                                          "spam@example.org was not added to your filter."));
    EXPECT_EQ(Main().Caption(), "Gorvane v1.0");
    EXPECT_FALSE(Main().SendMail1->Busy());
}

TEST_F(SieveSettingsTest, AScriptTheServerRefusedIsShownInTheServersWords)
{
    Start();
    mail::sieve::ManageSieve& client = *Main().SieveFilter1;
    client.OnError(&client, mail::sieve::SieveError::ScriptRefused, "line 3: unknown command 'fileinto' [QUOTA]");
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Sieve Script Refused Error");
    EXPECT_EQ(boxes_.boxes()[0].text, "The mail server refused the filter script with the new address, so your script "
                                      "stays as it was.\n\nThe server said: line 3: unknown command 'fileinto' [QUOTA]");
}

TEST_F(SieveSettingsTest, AScriptGorvaneCannotEditIsShownWithTheLineAtFault)
{
    Start();
    mail::sieve::ManageSieve& client = *Main().SieveFilter1;
    client.OnError(&client, mail::sieve::SieveError::ScriptNotUnderstood,
                   "Line 1: the require command does not end with \";\"");
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Sieve Script Not Understood Error");
    EXPECT_EQ(boxes_.boxes()[0].text,
              "Gorvane could not tell for certain where its block of rejected senders goes in your Sieve script, so "
              "the script stays as it was. Change the line named below and try again.\n\nLine 1: the require "
              "command does not end with \";\"");
}

} // namespace
