// The real Thunderbird judges Gorvane's bans: the filter list it reads from the account's
// folder after `gorvane ban` and after `gorvane unban` is what `gorvane bans` shows, and it acts
// on that list with mail delivered by Dovecot to an IMAP account it fetches from.
#include "tests/e2e/DovecotServer.h"
#include "tests/e2e/TestCertificates.h"
#include "tests/e2e/ThunderbirdSession.h"
#include "tests/e2e/WithoutDisplay.h"
#include "tests/support/TempDir.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

namespace fs = std::filesystem;
using e2e::DovecotServer;
using e2e::Ran;
using e2e::ThunderbirdSession;

constexpr const char* kPassword = "alice's secret";

// The program without a display, from settings whose Thunderbird folder is `account`.
class Gorvane {
public:
    Gorvane(const testsupport::TempDir& home, const std::string& account) : home_(home)
    {
        testsupport::WriteFile(home / "config/gorvane/HKEY_CURRENT_USER.reg",
                               "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Vorlak\\Mobrey\\Options]\r\n\"edThunderbird_Text\"=\"" +
                                   account + "\"\r\n");
    }

    Ran operator()(const QString& command, const QString& address = {}) const
    {
        QStringList arguments{command};
        if (!address.isEmpty())
            arguments << address;
        arguments << "--client" << "thunderbird";
        return e2e::RunWithoutDisplay(GORVANE_PROGRAM, arguments, home_, 60000);
    }

private:
    const testsupport::TempDir& home_;
};

std::string Message(const std::string& sender, const std::string& id)
{
    return "From: <" + sender + ">\r\nTo: <alice@example.org>\r\nSubject: from " + sender + "\r\nMessage-ID: <" + id +
           ">\r\nDate: Mon, 1 Jan 2024 10:00:00 +0000\r\n\r\nHello.\r\n";
}

// The Message-IDs of the messages a mailbox holds, sorted.
std::vector<std::string> Ids(const std::vector<std::string>& messages)
{
    std::vector<std::string> ids;
    for (const std::string& message : messages) {
        const std::size_t start = message.find("Message-ID: <");
        if (start != std::string::npos)
            ids.push_back(message.substr(start + 13, message.find('>', start) - start - 13));
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The filters as Thunderbird read them, one line each, in its list's order.
std::vector<std::string> Filters(const QJsonValue& read)
{
    std::vector<std::string> filters;
    for (const QJsonValue& filter : read.toObject().value("filters").toArray())
        filters.push_back(QJsonDocument(filter.toArray()).toJson(QJsonDocument::Compact).toStdString());
    return filters;
}

std::string Text(const QJsonValue& value)
{
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}

class ThunderbirdFilterTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const std::string& why : {DovecotServer::WhyItCannotRun(), ThunderbirdSession::WhyItCannotRun()}) {
            if (!why.empty())
                GTEST_SKIP() << why;
        }
        fs::create_directories(folder_ / "certificates");
        std::string error = certificates_.MakeAuthority(folder_ / "certificates");
        if (error.empty())
            error = certificates_.MakeServer("dovecot", "localhost");
        ASSERT_EQ(error, "");
        dovecot_.ServeImap();
        ASSERT_EQ(dovecot_.Start(folder_ / "dovecot", certificates_.CertificateFile("dovecot"),
                                 certificates_.KeyFile("dovecot"), {{"alice", kPassword, {}}}),
                  "");
        thunderbird_ = std::make_unique<ThunderbirdSession>(folder_ / "thunderbird", "alice", DovecotServer::kImapPort);
    }

    // A run of Thunderbird that fetches the new mail and reads the account's filters; it quits
    // once `until` holds of the server's mailboxes (or a minute has passed), so that the moves
    // its filters started are done.
    QJsonValue FetchAndReadFilters(const std::function<bool()>& until)
    {
        EXPECT_EQ(thunderbird_->Start(true), "");
        std::string error;
        const QJsonValue read = thunderbird_->Run("thunderbird_filters.js", error);
        EXPECT_EQ(error, "");
        EXPECT_EQ(read.toObject().value("opened").toDouble(-1), 0) << Text(read) << thunderbird_->Log();
        for (QDeadlineTimer deadline(60000); !until() && !deadline.hasExpired();)
            QThread::msleep(100);
        return read;
    }

    testsupport::TempDir folder_;
    e2e::TestCertificates certificates_;
    DovecotServer dovecot_;
    std::unique_ptr<ThunderbirdSession> thunderbird_;
};

TEST_F(ThunderbirdFilterTest, ThunderbirdRunsTheBanAsListedAndNoneAfterItIsTakenBack)
{
    // Thunderbird's first run makes the account's folder, as a user's first look at the inbox
    // does; Gorvane takes no other folder for Thunderbird's.
    ASSERT_EQ(thunderbird_->Start(false), "");
    std::string error;
    const QJsonValue firstRun = thunderbird_->Run("thunderbird_first_run.js", error, {kPassword});
    EXPECT_EQ(firstRun.toDouble(-1), 0) << error << Text(firstRun);
    ASSERT_EQ(thunderbird_->Quit(), "");
    ASSERT_TRUE(fs::exists(thunderbird_->AccountFolder() + "/INBOX.msf")) << thunderbird_->Log();
    const std::string filterFile = thunderbird_->AccountFolder() + "/msgFilterRules.dat";
    const bool hadFilters = fs::exists(filterFile);
    const std::string beforeBan = hadFilters ? testsupport::ReadFile(filterFile) : "";

    const Gorvane gorvane(folder_, thunderbird_->AccountFolder());
    const Ran ban = gorvane("ban", "spam@example.org");
    ASSERT_EQ(ban.exitCode, 0) << ban.err;
    const std::string banned = testsupport::ReadFile(filterFile);
    ASSERT_EQ(dovecot_.Deliver("alice", Message("spam@example.org", "first-spam@example.org")), "");
    ASSERT_EQ(dovecot_.Deliver("alice", Message("friend@example.org", "friend@example.org")), "");

    const QJsonValue withBan = FetchAndReadFilters([&] { return !dovecot_.Mailbox("alice", "Trash").empty(); });
    // While Thunderbird runs on the profile, a ban is refused and the file stays as it was:
    // Thunderbird would write its own list over it when it ends.
    const Ran whileRunning = gorvane("ban", "other@example.org");
    EXPECT_NE(whileRunning.exitCode, 0);
    EXPECT_EQ(whileRunning.err, "gorvane ban: Close Thunderbird first. It writes its filters anew when it ends, and "
                                "would leave out a filter added while it runs.\n");
    EXPECT_EQ(testsupport::ReadFile(filterFile), banned);
    ASSERT_EQ(thunderbird_->Quit(), "");

    EXPECT_EQ(Filters(withBan),
              std::vector<std::string>{R"(["Ban On spam@example.org",true,17,["Delete"],[["Sender","Contains","spam@example.org",true]]])"});
    const Ran listed = gorvane("bans");
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_EQ(listed.out, "spam@example.org\n");
    EXPECT_EQ(Ids(dovecot_.Inbox("alice")), std::vector<std::string>{"friend@example.org"});
    EXPECT_EQ(Ids(dovecot_.Mailbox("alice", "Trash")), std::vector<std::string>{"first-spam@example.org"});

    const Ran unban = gorvane("unban", "spam@example.org");
    ASSERT_EQ(unban.exitCode, 0) << unban.err;
    EXPECT_EQ(gorvane("bans").out, "");
    ASSERT_EQ(fs::exists(filterFile), hadFilters);
    if (hadFilters) {
        EXPECT_EQ(testsupport::ReadFile(filterFile), beforeBan);
    }
    ASSERT_EQ(dovecot_.Deliver("alice", Message("spam@example.org", "second-spam@example.org")), "");

    // Without a filter nothing is left for Thunderbird to do once it has fetched the mail.
    const QJsonValue withoutBan = FetchAndReadFilters([] { return true; });
    ASSERT_EQ(thunderbird_->Quit(), "");
    EXPECT_EQ(Filters(withoutBan), std::vector<std::string>{});
    std::vector<std::string> senders;
    for (const QJsonValue& sender : withoutBan.toObject().value("inbox").toArray())
        senders.push_back(sender.toString().toStdString());
    std::sort(senders.begin(), senders.end());
    EXPECT_EQ(senders, (std::vector<std::string>{"<friend@example.org>", "<spam@example.org>"}));
    EXPECT_EQ(Ids(dovecot_.Inbox("alice")),
              (std::vector<std::string>{"friend@example.org", "second-spam@example.org"}));
    EXPECT_EQ(Ids(dovecot_.Mailbox("alice", "Trash")), std::vector<std::string>{"first-spam@example.org"});
}

} // namespace
