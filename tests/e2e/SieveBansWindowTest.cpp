// The Bans window for the server's Sieve filter against Debian's Dovecot with Pigeonhole: what
// it lists is what the stored script's block holds, Remove takes a ban out on the server, and
// the last one out gives the user's script back as it was; sievec and sieve-test judge the
// scripts stored.
#include "app/ban/BansWindow.h"
#include "mail/ManageSieve/ManageSieve.h"
#include "net/velasock/TlsChannel.h"
#include "platform/ui/ModalResult.h"
#include "tests/e2e/DovecotEnvironment.h"
#include "tests/support/EventLoop.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>
#include <gmock/gmock.h>

#include <chrono>
#include <memory>
#include <optional>

namespace {

using gorvane::TfrmBans;
using mail::sieve::ManageSieve;
using testing::ElementsAre;
using testing::IsEmpty;

const std::string kUserScript = "require [\"fileinto\"];\r\n"
                                "# the user's own rule, from before\r\n"
                                "if header :contains \"subject\" \"lists\" { fileinto \"Lists\"; }\r\n";

const std::string kDiscard = " * discard";
const std::string kInbox = " * store message in folder: INBOX";
const std::string kLists = " * store message in folder: Lists";

// Far above what a session with a server on this machine takes.
constexpr std::chrono::seconds kSessionLimit{60};

e2e::DovecotEnvironment* const dovecot = static_cast<e2e::DovecotEnvironment*>(testing::AddGlobalTestEnvironment(
    new e2e::DovecotEnvironment({{"alice", "alice's secret", {}},
                                 {"bob", "bob's secret", {}},
                                 {"carol", "carol's secret", {}},
                                 {"dave", "dave's secret", {}}})));

std::string Message(const std::string& from, const std::string& subject = "hello")
{
    return "From: Someone <" + from + ">\r\nTo: alice@example.org\r\nSubject: " + subject +
           "\r\nMessage-ID: <1@example.org>\r\n\r\nbody\r\n";
}

class SieveBansWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        dovecot->Check();
        if (IsSkipped() || HasFatalFailure())
            return;
        server_ = &dovecot->Server();
        // The test's authority stands in for the system's trust store, unless a test takes it away.
        trustStore_.emplace("SSL_CERT_FILE", dovecot->Certificates().AuthorityFile());
    }

    // The login as the main window's prepare sets it from the options and the keyring, and the
    // user's answer to a certificate that the system does not vouch for.
    TfrmBans::SieveAccess Access(const std::string& user, const std::string& password, bool trustAnswer = true)
    {
        TfrmBans::SieveAccess access;
        access.prepare = [this, user, password](ManageSieve& sieve) {
            sieve.setServer("localhost");
            sieve.setPort(e2e::DovecotServer::kPort);
            sieve.setSecurity(mail::TSecurity::StartTls);
            sieve.setUserName(user);
            sieve.setPassword(password);
            sieve.setTrustedFingerprint(trusted_);
            return true;
        };
        access.trust = [this, trustAnswer](const net::CertificateInfo& certificate) {
            askedToTrust_.push_back(certificate.Fingerprint);
            if (trustAnswer)
                trusted_ = certificate.Fingerprint;
            return trustAnswer;
        };
        return access;
    }

    // The window for the user's Sieve filter, once its first listing has ended.
    std::unique_ptr<TfrmBans> Open(const std::string& user, const std::string& password, bool trustAnswer = true)
    {
        gorvane::SettingsSnapshot settings;
        settings.SieveServer = "localhost";
        settings.SieveUser = user;
        auto bans = std::make_unique<TfrmBans>(nullptr, gorvane::rules::BanClient::Sieve, settings,
                                               Access(user, password, trustAnswer));
        EXPECT_TRUE(testsupport::RunUntil([&] { return !bans->Busy(); }, kSessionLimit)) << server_->Log();
        return bans;
    }

    // Bans through the ManageSieve client itself, as "Reject!" does.
    void Ban(const std::string& user, const std::string& password, const std::string& address)
    {
        Session(user, password, [&address](ManageSieve& client) { client.Ban({address}); });
    }

    // One session of the ManageSieve client of the test's own, run to its end.
    void Session(const std::string& user, const std::string& password, const std::function<void(ManageSieve&)>& start)
    {
        ManageSieve client;
        client.setServer("localhost");
        client.setSecurity(mail::TSecurity::StartTls);
        client.setUserName(user);
        client.setPassword(password);
        std::vector<std::string> errors;
        bool done = false;
        client.OnError = [&](platform::component::TComponent*, mail::sieve::SieveError, const std::string& text) { errors.push_back(text); };
        client.OnDone = [&](platform::component::TComponent*) { done = true; };
        start(client);
        ASSERT_TRUE(testsupport::RunUntil([&] { return done; }, kSessionLimit)) << server_->Log();
        ASSERT_THAT(errors, IsEmpty());
    }

    // Selects the address's row, clicks Remove, answers the question and waits for the sessions.
    void Remove(TfrmBans& bans, const std::string& address, int answer)
    {
        bans.lvBans->clearSelection();
        for (int i = 0; i < bans.lvBans->topLevelItemCount(); ++i) {
            if (bans.lvBans->topLevelItem(i)->text(0).toStdString() == address)
                bans.lvBans->topLevelItem(i)->setSelected(true);
        }
        ASSERT_TRUE(bans.btnRemove->isEnabled()) << address << " is not listed";
        boxes_.yesNoAnswer = answer;
        bans.btnRemove->click();
        EXPECT_TRUE(testsupport::RunUntil([&] { return !bans.Busy(); }, kSessionLimit)) << server_->Log();
    }

    std::string Stored(const std::string& user, const std::string& name) const
    {
        return testsupport::ReadFile(server_->ScriptFolder(user) + "/" + name + ".sieve");
    }

    e2e::DovecotServer* server_ = nullptr;
    std::optional<testsupport::ScopedEnvironment> trustStore_;
    testsupport::MessageBoxRecorder boxes_;
    std::string trusted_;
    std::vector<std::string> askedToTrust_;
};

TEST_F(SieveBansWindowTest, RemoveTakesEachBanOutOnTheServerAndTheLastGivesTheUsersScriptBack)
{
    server_->PlaceScript("alice", "rules", kUserScript, true);
    Ban("alice", "alice's secret", "spam@bad.example");
    Ban("alice", "alice's secret", "other@bad.example");

    std::unique_ptr<TfrmBans> bans = Open("alice", "alice's secret");
    EXPECT_THAT(boxes_.boxes(), IsEmpty());
    EXPECT_THAT(bans->Listed(), ElementsAre("spam@bad.example", "other@bad.example"));
    EXPECT_EQ(bans->lvBans->topLevelItem(0)->text(1).toStdString(), "Sieve filter on the server");
    EXPECT_EQ(bans->lblStatus->text().toStdString(), "");

    // Answered No: nothing goes to the server.
    const std::string twoBans = Stored("alice", "rules");
    Remove(*bans, "spam@bad.example", platform::ui::mrNo);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Remove Ban");
    EXPECT_EQ(boxes_.boxes()[0].text, "Take the ban on spam@bad.example out of the rules of Sieve filter on the "
                                      "server? Mail from there is delivered again.");
    EXPECT_EQ(Stored("alice", "rules"), twoBans);
    EXPECT_THAT(bans->Listed(), ElementsAre("spam@bad.example", "other@bad.example"));

    Remove(*bans, "spam@bad.example", platform::ui::mrYes);
    EXPECT_EQ(boxes_.boxes().size(), 2u) << boxes_.boxes().back().text;
    EXPECT_THAT(bans->Listed(), ElementsAre("other@bad.example"));
    EXPECT_EQ(bans->lblStatus->text().toStdString(), "Took the ban on spam@bad.example out of the Sieve filter on the "
                                                     "server.");
    const std::string oneBan = Stored("alice", "rules");
    EXPECT_EQ(server_->CompileProblem(oneBan), "");
    EXPECT_THAT(server_->Actions(oneBan, Message("spam@bad.example")), ElementsAre(kInbox));
    EXPECT_THAT(server_->Actions(oneBan, Message("other@bad.example")), ElementsAre(kDiscard));

    Remove(*bans, "other@bad.example", platform::ui::mrYes);
    EXPECT_EQ(boxes_.boxes().size(), 3u) << boxes_.boxes().back().text;
    EXPECT_THAT(bans->Listed(), IsEmpty());
    EXPECT_FALSE(bans->btnRemove->isEnabled());
    EXPECT_EQ(Stored("alice", "rules"), kUserScript);
    EXPECT_EQ(server_->CompileProblem(Stored("alice", "rules")), "");
    EXPECT_EQ(server_->ActiveScript("alice"), "rules");
    EXPECT_THAT(server_->Actions(kUserScript, Message("other@bad.example", "lists")), ElementsAre(kLists));

    // Opened again, the window finds nothing left of Gorvane's.
    bans = Open("alice", "alice's secret");
    EXPECT_THAT(bans->Listed(), IsEmpty());
    EXPECT_EQ(bans->lblStatus->text().toStdString(), "Gorvane has banned no sender there.");
}

// A ban that another program took out while the window was open: Remove says so, and the list
// shows what the server holds.
TEST_F(SieveBansWindowTest, ABanTakenOutMeanwhileIsSaidNotToBeThere)
{
    server_->PlaceScript("dave", "rules", kUserScript, true);
    Ban("dave", "dave's secret", "spam@bad.example");
    Ban("dave", "dave's secret", "other@bad.example");
    std::unique_ptr<TfrmBans> bans = Open("dave", "dave's secret");
    ASSERT_THAT(bans->Listed(), ElementsAre("spam@bad.example", "other@bad.example"));
    Session("dave", "dave's secret", [](ManageSieve& client) { client.Unban({"spam@bad.example"}); });

    Remove(*bans, "spam@bad.example", platform::ui::mrYes);
    EXPECT_THAT(bans->Listed(), ElementsAre("other@bad.example"));
    EXPECT_EQ(bans->lblStatus->text().toStdString(),
              "spam@bad.example is not banned in Sieve filter on the server: no rule of Gorvane's there names it.");
    EXPECT_EQ(boxes_.boxes().size(), 1u) << boxes_.boxes().back().text;
}

TEST_F(SieveBansWindowTest, AWrongPasswordIsShownInTheServersWordsAndNothingIsListed)
{
    Ban("bob", "bob's secret", "spam@bad.example");
    const std::string before = Stored("bob", "gorvane");

    std::unique_ptr<TfrmBans> bans = Open("bob", "not his secret");
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Login Refused Error");
    EXPECT_EQ(boxes_.boxes()[0].text, "The Sieve service refused your user name or password. Check them in Options, "
                                      "Sieve...\n\nThe server said: Authentication failed.");
    EXPECT_EQ(boxes_.boxes()[0].icon, platform::ui::MessageIcon::Stop);
    EXPECT_THAT(bans->Listed(), IsEmpty());
    EXPECT_EQ(bans->lblStatus->text().toStdString(), "The server's bans could not be read.");
    EXPECT_EQ(Stored("bob", "gorvane"), before);
}

// The system's trust store knows nothing of the server's certificate: the user is asked, and the
// answer decides whether the listing goes on.
TEST_F(SieveBansWindowTest, ACertificateTheUserTrustsLetsTheListingThroughAndOneRefusedListsNothing)
{
    Ban("carol", "carol's secret", "spam@bad.example");
    trustStore_.reset();
    const std::string fingerprint = dovecot->Certificates().Fingerprint(e2e::DovecotEnvironment::kCertificate);

    std::unique_ptr<TfrmBans> refused = Open("carol", "carol's secret", false);
    EXPECT_THAT(askedToTrust_, ElementsAre(fingerprint));
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].caption, "Certificate Not Trusted Error");
    EXPECT_THAT(refused->Listed(), IsEmpty());
    boxes_.clear();
    askedToTrust_.clear();

    std::unique_ptr<TfrmBans> trusted = Open("carol", "carol's secret", true);
    EXPECT_THAT(askedToTrust_, ElementsAre(fingerprint));
    EXPECT_THAT(boxes_.boxes(), IsEmpty());
    EXPECT_THAT(trusted->Listed(), ElementsAre("spam@bad.example"));
    EXPECT_EQ(trusted->lblStatus->text().toStdString(), "");
}

} // namespace
