// Sends through mailsend to a real SMTP server (Python's aiosmtpd) that ends its sessions in
// the awkward ways real servers do: a close right after taking the message, a refused QUIT,
// refused recipients.
#include "tests/e2e/MailPeers.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using e2e::Finished;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// smtp_awkward.py, from its start to the end of the test.
class AwkwardPeer {
public:
    ~AwkwardPeer()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    // Empty on success, else what went wrong.
    std::string Start(const std::vector<std::string>& arguments)
    {
        QStringList list{QString(GORVANE_E2E_SCRIPTS) + "/smtp_awkward.py"};
        for (const std::string& argument : arguments)
            list << QString::fromStdString(argument);
        process_.start(e2e::kPython, list);
        if (!process_.waitForStarted())
            return std::string("cannot start ") + e2e::kPython;
        while (!process_.canReadLine() && process_.waitForReadyRead(e2e::kWaitMilliseconds)) {
        }
        bool isNumber = false;
        port_ = QString::fromLatin1(process_.readLine()).trimmed().toUShort(&isNumber);
        if (!isNumber || port_ == 0)
            return "the SMTP server did not start: " + process_.readAllStandardError().toStdString();
        return {};
    }

    std::string Port() const { return std::to_string(port_); }

    // Stops the server; the "taken ..." lines it printed, one per message.
    std::vector<std::string> Stop()
    {
        process_.closeWriteChannel();
        process_.waitForFinished(e2e::kWaitMilliseconds);
        return Lines(process_.readAllStandardOutput().toStdString());
    }

private:
    QProcess process_;
    std::uint16_t port_ = 0;
};

Finished Send(const AwkwardPeer& peer, std::vector<std::string> more = {})
{
    std::vector<std::string> arguments = {"--server", "127.0.0.1", "--port", peer.Port(), "--from",
                                          "from@example.org", "--to", "to@example.org", "--subject", "Hi"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return e2e::RunToEnd(MAILSEND_PROGRAM, arguments);
}

TEST(AwkwardPeerTest, AServerThatClosesRightAfterTakingTheMessageMeansSuccessEveryTime)
{
    // Our QUIT races the close, and most often meets the reset that answers it.
    constexpr int kRuns = 50;
    AwkwardPeer peer;
    ASSERT_EQ(peer.Start({"close-after-message"}), "");
    int failed = 0;
    for (int run = 0; run < kRuns; ++run) {
        const Finished sent = Send(peer);
        const std::vector<std::string> lines = Lines(sent.out);
        const bool good = sent.status == 0 && Contains(lines, "info 4 Info_MailSent ") && !lines.empty() &&
                          lines.back() == "done" &&
                          std::none_of(lines.begin(), lines.end(),
                                       [](const std::string& line) { return line.starts_with("error "); });
        if (!good) {
            ++failed;
            ADD_FAILURE() << "run " << run << ", status " << sent.status << ":\n" << sent.out << sent.err;
        }
    }
    EXPECT_EQ(failed, 0) << "of " << kRuns;
    EXPECT_EQ(peer.Stop().size(), static_cast<std::size_t>(kRuns));
}

TEST(AwkwardPeerTest, ARefusedQuitAfterTheMessageIsStillASuccess)
{
    AwkwardPeer peer;
    ASSERT_EQ(peer.Start({"refuse-quit"}), "");
    const Finished sent = Send(peer);
    EXPECT_EQ(sent.status, 0) << sent.out << sent.err;
    EXPECT_TRUE(sent.out.ends_with("info 1 Info_Reply 502 5.5.1 Not now\ndone\n")) << sent.out;
    EXPECT_EQ(sent.out.find("\nerror "), std::string::npos) << sent.out;
    EXPECT_EQ(peer.Stop().size(), 1u);
}

TEST(AwkwardPeerTest, RefusedRecipientsGetNoMessageAndMakeTheSendFail)
{
    const struct {
        const char* what;
        std::vector<std::string> refused;
        std::vector<std::string> taken; // the server's lines, one per message taken
        const char* error;              // the error line, if any
    } cases[] = {
        {"all refused", {"to@example.org", "cc@example.org"}, {},
         "error 18 Error_NoRecipients 550 5.1.1 <cc@example.org>: Recipient address rejected"},
        {"one refused", {"cc@example.org"}, {"to@example.org"}, nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        std::vector<std::string> arguments{"refuse-recipients"};
        arguments.insert(arguments.end(), row.refused.begin(), row.refused.end());
        AwkwardPeer peer;
        ASSERT_EQ(peer.Start(arguments), "");
        const Finished sent = Send(peer, {"--cc", "cc@example.org", "--quiet"});
        EXPECT_EQ(sent.status, 67) << sent.out << sent.err;
        const std::vector<std::string> lines = Lines(sent.out);
        for (const std::string& mailbox : row.refused)
            EXPECT_TRUE(Contains(lines, "info 8 Info_RecipientRejected " + mailbox)) << sent.out;
        if (row.error) {
            EXPECT_TRUE(Contains(lines, row.error)) << sent.out;
        }
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.starts_with("error "); }),
                  row.error ? 1 : 0)
            << sent.out;
        const std::vector<std::string> taken = peer.Stop();
        ASSERT_EQ(taken.size(), row.taken.size());
        for (std::size_t i = 0; i < taken.size(); ++i)
            EXPECT_TRUE(taken[i].ends_with(" " + row.taken[i])) << taken[i];
    }
}

} // namespace
