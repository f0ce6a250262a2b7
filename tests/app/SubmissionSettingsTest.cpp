// The submission settings in the windows: "Server..." and what it stores, the password kept out
// of the settings file, and the question about a certificate that the system does not trust,
// answered against a real TLS server (aiosmtpd under a certificate made with openssl).
#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/options/OptionsDialog.h"
#include "app/options/PasswordKeeper.h"
#include "app/options/ServerDialog.h"
#include "mail/Inetmail/SendMail.h"
#include "platform/ansi/Ansi.h"
#include "platform/registry/Registry.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SingleLineEdit.h"
#include "tests/app/AppFixture.h"
#include "tests/e2e/MailPeers.h"
#include "tests/e2e/TestCertificates.h"
#include "tests/support/EventLoop.h"
#include "tests/support/InChild.h"
#include "tests/support/MemoryKeyring.h"
#include "tests/support/ScopedEnvironment.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <sys/prctl.h>

namespace {

using gorvane::Program;
using testing::HasSubstr;
using testing::Not;
using testsupport::ReadFile;
using testsupport::WriteFile;
using Outcome = gorvane::options::Keyring::Outcome;

class SubmissionSettingsTest : public testsupport::AppFixture {
protected:
    SubmissionSettingsTest() { WriteFile(prefix_.InDriveC("PMAIL/mail/Winrules.pmq"), ""); }

    Program& Start()
    {
        program_ = AppFixture::Start();
        return *program_;
    }

    gorvane::TfrmOptions& Options() { return *program_->Options(); }
    gorvane::TfrmServer& Server() { return *program_->Options()->frmServer; }

    // Opens "Options...", lets `edit` change the dialog, and presses OK.
    void EditOptions(std::function<void(gorvane::TfrmOptions&)> edit)
    {
        gorvane::TfrmOptions& options = Options();
        QTimer::singleShot(0, &options, [&options, edit] {
            edit(options);
            options.btnOk->click();
        });
        program_->MainWindow()->btnOptions->click();
    }

    std::unique_ptr<Program> program_;
};

TEST_F(SubmissionSettingsTest, ANewStoreStartsWithSubmissionOnPort587AndStartTls)
{
    Start();
    EXPECT_EQ(Server().edPort->text().toStdString(), "587");
    EXPECT_EQ(Server().cmbSecurity->currentText().toStdString(), "STARTTLS");
    EXPECT_EQ(StoredOption("edPort_Text"), "587");
    EXPECT_EQ(StoredOption("cmbSecurity_CurrentText"), "STARTTLS");
    EXPECT_EQ(StoredOption("edUser_Text"), "");
    EXPECT_EQ(program_->MainWindow()->Settings().SmtpPort, 587);
    EXPECT_EQ(program_->MainWindow()->Settings().Security, mail::TSecurity::StartTls);
}

TEST_F(SubmissionSettingsTest, AStoreFromBeforeKeepsItsServerOnPort25WithoutTls)
{
    WriteStoredOptions("\"cbNotify_Checked\"=\"True\"\r\n\"edServer_Text\"=\"mail.example.org\"\r\n");
    Start();
    EXPECT_EQ(Server().edPort->text().toStdString(), "25");
    EXPECT_EQ(Server().cmbSecurity->currentText().toStdString(), "None");
    EXPECT_EQ(program_->MainWindow()->Settings().SmtpPort, 25);
    EXPECT_EQ(program_->MainWindow()->Settings().Security, mail::TSecurity::None);
    // Stored as such, so that a later start reads the same.
    EXPECT_EQ(StoredOption("edPort_Text"), "25");
    EXPECT_EQ(StoredOption("cmbSecurity_CurrentText"), "None");
}

TEST_F(SubmissionSettingsTest, ServerDialogStoresPortSecurityAndUserButThePasswordOnlyInTheKeyring)
{
    WriteStoredOptions("\"cbNotify_Checked\"=\"True\"\r\n\"edServer_Text\"=\"smtp.example.org\"\r\n");
    Start();
    std::map<std::string, std::string> keyring;
    Options().SetPasswordKeeper(
        std::make_unique<gorvane::options::PasswordKeeper>(std::make_unique<testsupport::MemoryKeyring>(&keyring), nullptr));
    const std::string password = "p\xC3\xA4ssw0rd-unique-7431";
    EditOptions([&](gorvane::TfrmOptions& options) {
        EXPECT_TRUE(options.btnServer->isEnabled());
        QTimer::singleShot(0, options.frmServer, [&] {
            gorvane::TfrmServer& server = *options.frmServer;
            server.cmbSecurity->setCurrentText("TLS");
            // The usual port of the new choice replaces the usual port of the old.
            EXPECT_EQ(server.edPort->text().toStdString(), "465");
            server.edUser->setText("me@example.org");
            server.edPassword->setText(QString::fromStdString(password));
            server.btnOk->click();
        });
        options.btnServer->click();
    });
    const gorvane::SettingsSnapshot& settings = program_->MainWindow()->Settings();
    EXPECT_EQ(settings.SmtpPort, 465);
    EXPECT_EQ(settings.Security, mail::TSecurity::Tls);
    EXPECT_EQ(settings.UserName, "me@example.org");
    EXPECT_EQ(StoredOption("edPort_Text"), "465");
    EXPECT_EQ(StoredOption("cmbSecurity_CurrentText"), "TLS");
    EXPECT_EQ(StoredOption("edUser_Text"), "me@example.org");
    EXPECT_EQ(keyring["me@example.org@smtp.example.org"], password);
    EXPECT_THAT(ReadFile(StoreFile()), Not(HasSubstr("p\xE4ssw0rd")));
    EXPECT_THAT(ReadFile(StoreFile()), Not(HasSubstr("unique-7431")));
    // Never shown again.
    EXPECT_EQ(Server().edPassword->text().toStdString(), "");
    EXPECT_EQ(Options().PasswordFor("smtp.example.org", "me@example.org"), password);
}

TEST_F(SubmissionSettingsTest, CancelInServerDialogPutsTheValuesBack)
{
    Start();
    QTimer::singleShot(0, &Server(), [this] {
        Server().edPort->setText("2525");
        Server().edUser->setText("someone");
        Server().btnCancel->click();
    });
    EXPECT_EQ(Server().Execute(), platform::ui::mrCancel);
    EXPECT_EQ(Server().edPort->text().toStdString(), "587");
    EXPECT_EQ(Server().edUser->text().toStdString(), "");
}

TEST_F(SubmissionSettingsTest, ARefusedLoginShowsWhatTheServerSaid)
{
    Start();
    mail::SendMail& sender = *program_->MainWindow()->SendMail1;
    sender.OnMailError(&sender, mail::Error_LoginRefused, "Login refused: 535 5.7.8 Authentication credentials invalid");
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Login Refused Error");
    EXPECT_EQ(boxes_.boxes()[0].text, "The mail server refused your user name or password. Check them in Options, "
                                      "Server...\n\nThe server said: 535 5.7.8 Authentication credentials invalid");
}

TEST(PasswordKeeper, WithoutAKeyringThePasswordIsAskedOncePerRun)
{
    int asked = 0;
    gorvane::options::PasswordKeeper keeper(std::make_unique<testsupport::MemoryKeyring>(nullptr),
                                            [&](const std::string& server, const std::string& user) {
                                                ++asked;
                                                EXPECT_EQ(server, "smtp.example.org");
                                                EXPECT_EQ(user, "me");
                                                return std::optional<std::string>("typed");
                                            });
    EXPECT_EQ(keeper.Find("smtp.example.org", "me"), "typed");
    EXPECT_EQ(keeper.Find("smtp.example.org", "me"), "typed");
    EXPECT_EQ(asked, 1);
}

// The keyring library is loaded when a password is first needed; one that cannot be loaded, or
// that makes no keyring, is a desktop without a keyring: nothing kept, the password asked once.
TEST(PasswordKeeper, AKeyringLibraryThatGivesNoKeyringIsADesktopWithoutOne)
{
    for (const char* library : {"NO_SUCH_KEYRING.DLL", "PLATFORM_MESSAGES.DLL"}) {
        SCOPED_TRACE(library);
        std::unique_ptr<gorvane::options::Keyring> keyring = gorvane::options::DesktopKeyring(library);
        std::string password;
        EXPECT_EQ(keyring->Read("me@smtp.example.org", password), gorvane::options::Keyring::Outcome::Unavailable);
        EXPECT_EQ(keyring->Write("me@smtp.example.org", "secret"), gorvane::options::Keyring::Outcome::Unavailable);
        int asked = 0;
        gorvane::options::PasswordKeeper keeper(std::move(keyring), [&](const std::string&, const std::string&) {
            ++asked;
            return std::optional<std::string>("typed");
        });
        EXPECT_EQ(keeper.Find("smtp.example.org", "me"), "typed");
        EXPECT_EQ(keeper.Find("smtp.example.org", "me"), "typed");
        EXPECT_EQ(asked, 1);
    }
}

TEST(PasswordKeeper, AKeyringThatHasNoEntryIsGivenTheOneTypedAndAskedNoMore)
{
    std::map<std::string, std::string> keyring;
    int asked = 0;
    const auto ask = [&](const std::string&, const std::string&) {
        ++asked;
        return std::optional<std::string>("typed");
    };
    gorvane::options::PasswordKeeper first(std::make_unique<testsupport::MemoryKeyring>(&keyring), ask);
    EXPECT_EQ(first.Find("smtp.example.org", "me"), "typed");
    // The next run finds it there.
    gorvane::options::PasswordKeeper next(std::make_unique<testsupport::MemoryKeyring>(&keyring), ask);
    EXPECT_EQ(next.Find("smtp.example.org", "me"), "typed");
    EXPECT_EQ(asked, 1);
    // A user who declines gives no password.
    gorvane::options::PasswordKeeper declined(std::make_unique<testsupport::MemoryKeyring>(nullptr),
                                              [](const std::string&, const std::string&) { return std::nullopt; });
    EXPECT_EQ(declined.Find("smtp.example.org", "me"), "");
}

// Whether the process may still write a core file, at the moment the keyring is read.
class DumpableAtRead : public gorvane::options::Keyring {
public:
    explicit DumpableAtRead(int& dumpable) : dumpable_(dumpable) {}
    Outcome Write(const std::string&, const std::string&) override { return Outcome::Done; }
    Outcome Read(const std::string&, std::string& password) override
    {
        dumpable_ = ::prctl(PR_GET_DUMPABLE);
        password = "from the keyring";
        return Outcome::Done;
    }

private:
    int& dumpable_;
};

// The setting holds for the whole process, and other tests here read passwords, so each case
// runs in a child of its own that starts out dumpable again; its exit status says what it
// found: 0 when nothing of a password was in a process that could dump.
int InChild(const std::function<int()>& check)
{
    return testsupport::ExitStatusInChild(
        [&] { return ::prctl(PR_SET_DUMPABLE, 1) != 0 || ::prctl(PR_GET_DUMPABLE) != 1 ? 10 : check(); });
}

TEST(PasswordKeeper, NoCoreFileCanHoldAPasswordFromTheFirstOneReadOrTypedOn)
{
    EXPECT_EQ(InChild([] {
                  int dumpable = -1;
                  gorvane::options::PasswordKeeper keeper(std::make_unique<DumpableAtRead>(dumpable), nullptr);
                  keeper.Find("smtp.example.org", "me");
                  return dumpable == 0 ? 0 : 1;
              }),
              0)
        << "read from the keyring";
    EXPECT_EQ(InChild([] {
                  int dumpable = -1;
                  gorvane::options::PasswordKeeper keeper(std::make_unique<testsupport::MemoryKeyring>(nullptr),
                                                          [&](const std::string&, const std::string&) {
                                                              dumpable = ::prctl(PR_GET_DUMPABLE);
                                                              return std::optional<std::string>("typed");
                                                          });
                  keeper.Find("smtp.example.org", "me");
                  return dumpable == 0 && ::prctl(PR_GET_DUMPABLE) == 0 ? 0 : 1;
              }),
              0)
        << "typed when asked";
    EXPECT_EQ(InChild([] {
                  gorvane::options::PasswordKeeper keeper(std::make_unique<testsupport::MemoryKeyring>(nullptr), nullptr);
                  keeper.Keep("smtp.example.org", "me", "typed in the server dialog");
                  return ::prctl(PR_GET_DUMPABLE) == 0 ? 0 : 1;
              }),
              0)
        << "kept";
}

// The notice to a server whose certificate no trusted authority signed.
class CertificateTrustTest : public SubmissionSettingsTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(certificates_.MakeAuthority(folder_.path()), "");
        ASSERT_EQ(certificates_.MakeServer("server", "localhost"), "");
        std::filesystem::create_directories(store_);
        ASSERT_EQ(server_.Start("smtp_submission.py", {"--tls", "implicit", "--cert", certificates_.CertificateFile("server"),
                                                     "--key", certificates_.KeyFile("server"), store_}),
                  "");
        WriteFile(folder_ / "empty.pem", "");
        WriteStoredOptions("\"cbNotify_Checked\"=\"True\"\r\n\"edServer_Text\"=\"localhost\"\r\n\"edRAddress_Text\"=\"me@"
                           "example.org\"\r\n\"edPort_Text\"=\"" + std::to_string(server_.Port()) +
                           "\"\r\n\"cmbSecurity_CurrentText\"=\"TLS\"\r\n");
        WriteFile(NotificationFile(), "You are ignored.\n");
        Start();
        QObject::connect(program_->MainWindow(), &QWidget::windowTitleChanged,
                         [this](const QString& title) { captions_.push_back(title.toStdString()); });
    }

    // The rule file starts empty again each time, so that the same sender may be banned once more.
    void Reject()
    {
        WriteFile(prefix_.InDriveC("PMAIL/mail/Winrules.pmq"), "");
        program_->MainWindow()->edEmail->setText("banned@example.org");
        program_->MainWindow()->btnIgnore->click();
    }

    bool WaitForDone(int count)
    {
        return testsupport::RunUntil([&] {
            return std::count(captions_.begin(), captions_.end(), "Gorvane v1.0- Done!") >= count;
        });
    }

    std::string TrustedValue() const
    {
        platform::registry::Registry registry;
        if (!registry.OpenKey("\\Vorlak\\Mobrey\\Certificates", false))
            return "<missing>";
        return registry.ReadString("localhost:" + std::to_string(server_.Port()));
    }

    e2e::TestCertificates certificates_;
    const std::string store_ = folder_ / "delivered";
    e2e::PythonPeer server_;
    // The system's authorities are no part of this test, and none of them signed the certificate.
    testsupport::ScopedEnvironment trustFile_{"SSL_CERT_FILE", folder_ / "empty.pem"};
    testsupport::ScopedEnvironment trustFolder_{"SSL_CERT_DIR", folder_.path()};
    std::vector<std::string> captions_;
};

TEST_F(CertificateTrustTest, TrustedOnceTheCertificateIsStoredAndTheNoticeGoesAgain)
{
    boxes_.yesNoAnswer = platform::ui::mrYes;
    Reject();
    ASSERT_TRUE(WaitForDone(2));
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    const platform::ui::MessageBoxRequest& question = boxes_.boxes()[0];
    EXPECT_EQ(question.caption, "Certificate Not Trusted");
    EXPECT_EQ(question.buttons, platform::ui::MessageButtons::YesNo);
    const std::string fingerprint = certificates_.Fingerprint("server");
    EXPECT_THAT(question.text, HasSubstr("SHA-256 fingerprint: " + fingerprint));
    EXPECT_THAT(question.text, HasSubstr("Subject: CN=localhost"));
    EXPECT_THAT(question.text, HasSubstr("Issuer: CN=Gorvane Test CA"));
    EXPECT_THAT(question.text, HasSubstr("unable to get local issuer certificate"));
    EXPECT_EQ(TrustedValue(), fingerprint);
    EXPECT_TRUE(testsupport::PathExists(store_ + "/message-1.json"));

    // From now on it is taken without a question.
    Reject();
    ASSERT_TRUE(WaitForDone(3));
    EXPECT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_TRUE(testsupport::PathExists(store_ + "/message-2.json"));
}

TEST_F(CertificateTrustTest, NotTrustedNothingIsStoredOrSent)
{
    boxes_.yesNoAnswer = platform::ui::mrNo;
    Reject();
    ASSERT_TRUE(WaitForDone(1));
    ASSERT_EQ(boxes_.boxes().size(), 2u);
    EXPECT_EQ(boxes_.boxes()[1].caption, "Certificate Not Trusted Error");
    EXPECT_EQ(boxes_.boxes()[1].text, "The mail server's certificate is not trusted, so nothing was sent to it.\n\n"
                                      "unable to get local issuer certificate\n\n"
                                      "The notice to banned@example.org through localhost, port " +
                                          std::to_string(server_.Port()) +
                                          ", was not sent. The rule that bans banned@example.org was written all the "
                                          "same.");
    EXPECT_EQ(TrustedValue(), "<missing>");
    EXPECT_FALSE(testsupport::PathExists(store_ + "/message-1.json"));
}

} // namespace
