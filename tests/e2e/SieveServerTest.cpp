// Bans through the ManageSieve client against Debian's Dovecot with Pigeonhole, started by the
// test as root in a network of its own, listed and taken back again; what the stored scripts
// then do with mail is judged by Pigeonhole's sieve-test and sievec, and by Dovecot's own
// delivery.
#include "app/MainWindow.h"
#include "app/Program.h"
#include "app/options/OptionsDialog.h"
#include "app/options/PasswordKeeper.h"
#include "mail/ManageSieve/BanBlock.h"
#include "mail/ManageSieve/ManageSieve.h"
#include "platform/registry/Registry.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SingleLineEdit.h"
#include "tests/app/AppFixture.h"
#include "tests/e2e/DovecotServer.h"
#include "tests/e2e/TestCertificates.h"
#include "tests/support/EventLoop.h"
#include "tests/support/MemoryKeyring.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <QComboBox>
#include <QPushButton>
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

using e2e::DovecotServer;
using mail::sieve::ManageSieve;
using mail::sieve::SieveError;
using mail::sieve::SieveInfo;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

const std::string kUserScript = "require [\"fileinto\"];\r\n"
                                "# the user's own rule, from before\r\n"
                                "if header :contains \"subject\" \"lists\" { fileinto \"Lists\"; }\r\n";
const char* const kBroken = "if header :is \"subject\" { keep; }\r\n";

std::string Message(const std::string& from, const std::string& subject = "hello")
{
    return "From: Someone <" + from + ">\r\nTo: alice@example.org\r\nSubject: " + subject +
           "\r\nMessage-ID: <1@example.org>\r\n\r\nbody\r\n";
}

// An address whose local part is quoted, as it stands in a message's From field, which the
// "address" test compares as it is: both of the characters that a Sieve string escapes.
const std::string kQuotedLocalPart = "\"other\\\"odd\\\\one\"@bad.example";

const std::string kDiscard = " * discard";
const std::string kInbox = " * store message in folder: INBOX";
const std::string kLists = " * store message in folder: Lists";

// One Dovecot for the whole program, with a user for each test that changes scripts.
class DovecotEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        why = DovecotServer::WhyItCannotRun();
        if (!why.empty())
            return;
        folder = std::make_unique<testsupport::TempDir>();
        std::filesystem::create_directories(*folder / "certificates");
        setupError = certificates.MakeAuthority(*folder / "certificates");
        if (setupError.empty())
            setupError = certificates.MakeServer("dovecot", "localhost");
        if (!setupError.empty())
            return;
        server = std::make_unique<DovecotServer>();
        setupError = server->Start(*folder / "dovecot", certificates.CertificateFile("dovecot"),
                                   certificates.KeyFile("dovecot"),
                                   {{"alice", "alice's secret", {}},
                                    {"bob", "bob's secret", {}},
                                    {"carol", "carol's secret", {"sieve_max_script_size=250"}},
                                    {"dave", "dave's secret", {}},
                                    {"erin", "erin's secret", {}},
                                    {"frank", "frank's secret", {}},
                                    {"grace", "grace's secret", {}},
                                    {"heidi", "heidi's secret", {}}});
        if (!setupError.empty())
            return;
        server->PlaceScript("alice", "rules", kUserScript, true);
        server->PlaceScript("alice", "drafts", "keep;\r\n", false);
        server->PlaceScript("bob", "mine", kBroken, true);
        server->PlaceScript("carol", "rules", kUserScript, true);
        server->PlaceScript("erin", "rules", kUserScript, true);
        server->PlaceScript("frank", "rules", kUserScript, true);
        // Bans of an earlier run in a script no longer active.
        server->PlaceScript("heidi", "gorvane", mail::sieve::AddToBlock("", {"old@bad.example"}).script, false);
    }
    void TearDown() override
    {
        server.reset();
        folder.reset();
    }

    static DovecotEnvironment* instance;
    std::string why;
    std::string setupError;
    std::unique_ptr<testsupport::TempDir> folder;
    e2e::TestCertificates certificates;
    std::unique_ptr<DovecotServer> server;
};

DovecotEnvironment* DovecotEnvironment::instance =
    static_cast<DovecotEnvironment*>(testing::AddGlobalTestEnvironment(new DovecotEnvironment));

class SieveServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!DovecotEnvironment::instance->why.empty())
            GTEST_SKIP() << DovecotEnvironment::instance->why;
        ASSERT_EQ(DovecotEnvironment::instance->setupError, "");
        server_ = DovecotEnvironment::instance->server.get();
        // The test's authority stands in for the system's trust store.
        trust_ = std::make_unique<testsupport::ScopedEnvironment>(
            "SSL_CERT_FILE", DovecotEnvironment::instance->certificates.AuthorityFile());
    }

    // What one session reported, each event as its number and text, and the bans read at OnDone.
    struct Outcome {
        std::vector<std::string> errors;
        std::vector<std::string> infos; // without the commands sent
        std::vector<std::string> banned;
    };

    // One session as the program runs it: `begin` calls Ban, ListBans or Unban.
    Outcome Run(const std::string& user, const std::string& password, const std::function<void(ManageSieve&)>& begin)
    {
        ManageSieve client;
        client.setServer("localhost");
        client.setSecurity(mail::TSecurity::StartTls);
        client.setUserName(user);
        client.setPassword(password);
        client.setTimeoutReply(60);
        Outcome outcome;
        bool done = false;
        client.OnError = [&](platform::component::TComponent*, SieveError error, const std::string& text) {
            outcome.errors.push_back(std::to_string(static_cast<int>(error)) + " " + text);
        };
        client.OnInfo = [&](platform::component::TComponent*, SieveInfo info, const std::string& text) {
            if (info != SieveInfo::Sending)
                outcome.infos.push_back(std::to_string(static_cast<int>(info)) + " " + text);
        };
        client.OnDone = [&](platform::component::TComponent*) {
            outcome.banned = client.Banned();
            done = true;
        };
        begin(client);
        EXPECT_TRUE(testsupport::RunUntil([&] { return done; })) << server_->Log();
        return outcome;
    }

    // The errors of a ban.
    std::vector<std::string> Ban(const std::string& user, const std::string& password,
                                 const std::vector<std::string>& addresses)
    {
        return Run(user, password, [&](ManageSieve& client) { client.Ban(addresses); }).errors;
    }

    Outcome Unban(const std::string& user, const std::string& password, const std::vector<std::string>& addresses)
    {
        return Run(user, password, [&](ManageSieve& client) { client.Unban(addresses); });
    }

    Outcome Bans(const std::string& user, const std::string& password)
    {
        return Run(user, password, [](ManageSieve& client) { client.ListBans(); });
    }

    // Whether the user's inbox holds a message of that subject, after delivering one from
    // `from` through the user's active script.
    bool DeliveredToInbox(const std::string& user, const std::string& from, const std::string& subject)
    {
        const std::string delivery = server_->Deliver(user, Message(from, subject));
        EXPECT_EQ(delivery, "") << server_->Log();
        const std::vector<std::string> inbox = server_->Inbox(user);
        return std::any_of(inbox.begin(), inbox.end(), [&](const std::string& message) {
            return message.find("\r\nSubject: " + subject + "\r\n") != std::string::npos ||
                   message.find("\nSubject: " + subject + "\n") != std::string::npos;
        });
    }

    std::string Stored(const std::string& user, const std::string& name) const
    {
        return testsupport::ReadFile(server_->ScriptFolder(user) + "/" + name + ".sieve");
    }

    DovecotServer* server_ = nullptr;
    std::unique_ptr<testsupport::ScopedEnvironment> trust_;
};

TEST_F(SieveServerTest, TwoBannedSendersAreDiscardedAndTheUsersRuleStillActs)
{
    ASSERT_THAT(Ban("alice", "alice's secret", {"spammer@bad.example"}), IsEmpty());
    ASSERT_THAT(Ban("alice", "alice's secret", {kQuotedLocalPart}), IsEmpty());
    // Already there, in another case: nothing changes.
    const std::string twice = Stored("alice", "rules");
    ASSERT_THAT(Ban("alice", "alice's secret", {"SPAMMER@bad.example"}), IsEmpty());
    EXPECT_EQ(Stored("alice", "rules"), twice);

    EXPECT_EQ(server_->ActiveScript("alice"), "rules");
    const std::string script = Stored("alice", "rules");
    EXPECT_TRUE(script.starts_with("require [\"fileinto\"];\r\n")) << script;
    EXPECT_EQ(Stored("alice", "drafts"), "keep;\r\n");

    EXPECT_THAT(server_->Actions(script, Message("spammer@bad.example")), ElementsAre(kDiscard));
    EXPECT_THAT(server_->Actions(script, Message("Spammer@Bad.Example", "lists")), ElementsAre(kDiscard));
    EXPECT_THAT(server_->Actions(script, Message(kQuotedLocalPart)), ElementsAre(kDiscard));
    EXPECT_THAT(server_->Actions(script, Message("friend@good.example")), ElementsAre(kInbox));
    EXPECT_THAT(server_->Actions(script, Message("friend@good.example", "about lists")), ElementsAre(kLists));
}

TEST_F(SieveServerTest, WithoutAnActiveScriptOneOfItsOwnIsStoredAndActivated)
{
    ASSERT_THAT(Ban("dave", "dave's secret", {"spammer@bad.example"}), IsEmpty());
    EXPECT_EQ(server_->ActiveScript("dave"), "gorvane");
    const std::string script = Stored("dave", "gorvane");
    EXPECT_THAT(server_->Actions(script, Message("spammer@bad.example")), ElementsAre(kDiscard));
    EXPECT_THAT(server_->Actions(script, Message("friend@good.example")), ElementsAre(kInbox));
}

TEST_F(SieveServerTest, AScriptTheServerRefusesLeavesTheStoredOneAsItWas)
{
    const std::vector<std::string> errors = Ban("bob", "bob's secret", {"spammer@bad.example"});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr(std::to_string(static_cast<int>(SieveError::ScriptRefused)) + " "));
    // Pigeonhole's own words on the user's broken test.
    EXPECT_THAT(errors[0], HasSubstr("line"));
    EXPECT_EQ(Stored("bob", "mine"), kBroken);
    EXPECT_EQ(server_->ActiveScript("bob"), "mine");
}

TEST_F(SieveServerTest, AScriptOverTheSizeLimitIsRefusedWithTheQuotaCode)
{
    const std::vector<std::string> errors = Ban("carol", "carol's secret", {"spammer@bad.example"});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr(std::to_string(static_cast<int>(SieveError::ScriptRefused)) + " "));
    EXPECT_THAT(errors[0], HasSubstr("[QUOTA"));
    EXPECT_EQ(Stored("carol", "rules"), kUserScript);
}

TEST_F(SieveServerTest, AWrongPasswordIsRefusedAndNothingChanges)
{
    const std::string before = Stored("alice", "rules");
    const std::vector<std::string> errors = Ban("alice", "not her secret", {"late@bad.example"});
    EXPECT_THAT(errors, ElementsAre(std::to_string(static_cast<int>(SieveError::LoginRefused)) +
                                    " Authentication failed."));
    EXPECT_EQ(Stored("alice", "rules"), before);
}

TEST_F(SieveServerTest, BansTakenBackLeaveTheUsersScriptAsItWasAndTheMailComesThroughAgain)
{
    ASSERT_THAT(Ban("frank", "frank's secret", {"spammer@bad.example"}), IsEmpty());
    ASSERT_THAT(Ban("frank", "frank's secret", {"other@bad.example"}), IsEmpty());
    EXPECT_THAT(Bans("frank", "frank's secret").banned, ElementsAre("spammer@bad.example", "other@bad.example"));
    EXPECT_FALSE(DeliveredToInbox("frank", "spammer@bad.example", "while banned"));
    EXPECT_TRUE(DeliveredToInbox("frank", "friend@good.example", "from a friend"));

    // One taken back, in another case: the other stays banned.
    Outcome first = Unban("frank", "frank's secret", {"SPAMMER@bad.example"});
    EXPECT_THAT(first.errors, IsEmpty());
    EXPECT_THAT(first.infos, Contains("4 rules"));
    EXPECT_EQ(server_->CompileProblem(Stored("frank", "rules")), "");
    EXPECT_THAT(Bans("frank", "frank's secret").banned, ElementsAre("other@bad.example"));
    EXPECT_TRUE(DeliveredToInbox("frank", "spammer@bad.example", "taken back"));
    EXPECT_FALSE(DeliveredToInbox("frank", "other@bad.example", "still banned"));

    // The last taken back: the user's script as it was, byte for byte, still active.
    Outcome last = Unban("frank", "frank's secret", {"other@bad.example", "never@bad.example"});
    EXPECT_THAT(last.errors, IsEmpty());
    EXPECT_THAT(last.infos, Contains("7 never@bad.example"));
    EXPECT_EQ(Stored("frank", "rules"), kUserScript);
    EXPECT_EQ(server_->CompileProblem(Stored("frank", "rules")), "");
    EXPECT_EQ(server_->ActiveScript("frank"), "rules");
    EXPECT_THAT(Bans("frank", "frank's secret").banned, IsEmpty());
    EXPECT_TRUE(DeliveredToInbox("frank", "other@bad.example", "both taken back"));
    EXPECT_THAT(server_->Actions(Stored("frank", "rules"), Message("other@bad.example", "lists")), ElementsAre(kLists));

    // Nothing left to take back: nothing is stored.
    Outcome again = Unban("frank", "frank's secret", {"other@bad.example"});
    EXPECT_THAT(again.errors, IsEmpty());
    EXPECT_THAT(again.infos, Contains("7 other@bad.example"));
    EXPECT_THAT(again.infos, Not(Contains(HasSubstr("4 "))));
}

TEST_F(SieveServerTest, TheScriptMadeForTheFirstBanIsEmptyAgainAfterTheLast)
{
    ASSERT_THAT(Ban("grace", "grace's secret", {"spammer@bad.example"}), IsEmpty());
    ASSERT_EQ(server_->ActiveScript("grace"), "gorvane");
    EXPECT_FALSE(DeliveredToInbox("grace", "spammer@bad.example", "while banned"));

    EXPECT_THAT(Unban("grace", "grace's secret", {"spammer@bad.example"}).errors, IsEmpty());
    EXPECT_EQ(Stored("grace", "gorvane"), "");
    EXPECT_EQ(server_->CompileProblem(Stored("grace", "gorvane")), "");
    EXPECT_TRUE(DeliveredToInbox("grace", "spammer@bad.example", "taken back"));
}

TEST_F(SieveServerTest, WithoutAnActiveScriptThereIsNoBanToListOrTakeBack)
{
    const std::string before = Stored("heidi", "gorvane");
    Outcome list = Bans("heidi", "heidi's secret");
    EXPECT_THAT(list.errors, IsEmpty());
    EXPECT_THAT(list.infos, Contains("8 heidi"));
    EXPECT_THAT(list.banned, IsEmpty());

    Outcome unban = Unban("heidi", "heidi's secret", {"old@bad.example"});
    EXPECT_THAT(unban.errors, IsEmpty());
    EXPECT_THAT(unban.infos, Contains("8 heidi"));
    EXPECT_EQ(Stored("heidi", "gorvane"), before);
    EXPECT_EQ(server_->ActiveScript("heidi"), "");
}

// "Reject!" with the server's Sieve filter chosen, through the program's windows, its settings
// file and its keyring, the system's trust store knowing nothing of the server's certificate.
class SieveWindowTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        if (!DovecotEnvironment::instance->why.empty())
            GTEST_SKIP() << DovecotEnvironment::instance->why;
        ASSERT_EQ(DovecotEnvironment::instance->setupError, "");
        server_ = DovecotEnvironment::instance->server.get();
        WriteStoredOptions("\"edSieveServer_Text\"=\"localhost\"\r\n\"edSieveUser_Text\"=\"erin\"\r\n");
        program_ = std::make_unique<gorvane::Program>();
        ASSERT_TRUE(program_->Started());
        program_->Options()->SetPasswordKeeper(std::make_unique<gorvane::options::PasswordKeeper>(
            std::make_unique<testsupport::MemoryKeyring>(&keyring_), nullptr));
        ShowUntilSettingsLoaded(*program_);
    }

    gorvane::TfrmMain& Main() { return *program_->MainWindow(); }

    void Reject(const std::string& address)
    {
        Main().cmbClient->setCurrentText(gorvane::TfrmMain::kSieveClient);
        Main().edEmail->setText(QString::fromStdString(address));
        Main().btnIgnore->click();
        EXPECT_TRUE(testsupport::RunUntil([&] { return Main().PendingSieveBans() == 0; })) << server_->Log();
    }

    std::string TrustedFingerprint() const
    {
        platform::registry::Registry registry;
        if (!registry.OpenKey("\\Vorlak\\Mobrey\\Certificates", false) || !registry.ValueExists("localhost:4190"))
            return "<missing>";
        return registry.ReadString("localhost:4190");
    }

    DovecotServer* server_ = nullptr;
    // The password is the user's, typed once before; the keyring outlives the program.
    std::map<std::string, std::string> keyring_{{"erin@localhost:4190", "erin's secret"}};
    std::unique_ptr<gorvane::Program> program_;
};

TEST_F(SieveWindowTest, TheCertificateOnceTrustedTheRulesOfTwoRejectsAreStoredAndAct)
{
    boxes_.yesNoAnswer = platform::ui::mrYes;
    Reject("first@bad.example");
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Certificate Not Trusted");
    EXPECT_THAT(boxes_.boxes()[0].text, HasSubstr("The certificate of the mail server localhost:4190 is not trusted: "));
    EXPECT_EQ(TrustedFingerprint(), DovecotEnvironment::instance->certificates.Fingerprint("dovecot"));
    EXPECT_EQ(Main().Caption(), "Gorvane v1.0- Done!");

    // Trusted from now on: no question.
    Reject("second@bad.example");
    EXPECT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(Main().Caption(), "Gorvane v1.0- Done!");

    const std::string script = testsupport::ReadFile(server_->ScriptFolder("erin") + "/rules.sieve");
    EXPECT_EQ(server_->ActiveScript("erin"), "rules");
    EXPECT_THAT(server_->Actions(script, Message("first@bad.example")), ElementsAre(kDiscard));
    EXPECT_THAT(server_->Actions(script, Message("second@bad.example")), ElementsAre(kDiscard));
    EXPECT_THAT(server_->Actions(script, Message("friend@good.example", "lists")), ElementsAre(kLists));
}

TEST_F(SieveWindowTest, ACertificateNotTrustedStoresNothingAndSaysSo)
{
    boxes_.yesNoAnswer = platform::ui::mrNo;
    const std::string before = testsupport::ReadFile(server_->ScriptFolder("erin") + "/rules.sieve");
    Reject("third@bad.example");
    ASSERT_EQ(boxes_.boxes().size(), 2u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Certificate Not Trusted");
    EXPECT_EQ(boxes_.boxes()[1].caption, "Certificate Not Trusted Error");
    EXPECT_THAT(boxes_.boxes()[1].text, HasSubstr("The Sieve service's certificate is not trusted, so nothing was sent to it."));
    EXPECT_EQ(TrustedFingerprint(), "<missing>");
    EXPECT_EQ(testsupport::ReadFile(server_->ScriptFolder("erin") + "/rules.sieve"), before);
    EXPECT_NE(Main().Caption(), "Gorvane v1.0- Done!");
}

} // namespace
