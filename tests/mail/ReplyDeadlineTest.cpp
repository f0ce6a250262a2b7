// How long a send waits for its server: progress keeps it going, and nothing else does.
#include "tests/mail/SmtpPeer.h"

#include "tests/support/EventLoop.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>

namespace mail {
namespace {

using namespace std::chrono_literals;
using testing::Contains;
using testing::Not;
using testing::StartsWith;

using ReplyDeadlineTest = SmtpPeerTest;

constexpr std::int32_t kLimitSeconds = 1;
const std::string kGivenUp = "error 14 No reply from the server within 1 s";

TEST_F(ReplyDeadlineTest, LinesOfAReplyThatNeverEndsDoNotHoldTheSend)
{
    mail.setTimeoutReply(kLimitSeconds);
    StartSend();
    Reply("220 ready\r\n");
    ASSERT_EQ(ClientLine(), HeloLine());
    // One more line of the same reply every 200 ms, for up to four times the limit.
    int lines = 0;
    for (; lines < 20 && mail.done == 0; ++lines) {
        testsupport::WriteAll(peer, "250-still thinking\r\n");
        testsupport::RunFor(200ms);
    }
    ASSERT_TRUE(WaitForDone());
    EXPECT_LT(lines, 20) << "the send outlived a reply of four times the limit";
    EXPECT_THAT(mail.events, Contains(kGivenUp));
    EXPECT_EQ(ClientLine(), "<closed>");
    EXPECT_FALSE(mail.Busy());
}

TEST_F(ReplyDeadlineTest, RepliesThatEachComeInTimeKeepASendOfAnyLengthGoing)
{
    mail.setTimeoutReply(kLimitSeconds);
    mail.setMailText({"The text."});
    StartSend();
    const auto answer = [&](const std::string& reply) {
        testsupport::RunFor(600ms);
        Reply(reply);
    };
    answer("220 ready\r\n");
    EXPECT_EQ(ClientLine(), HeloLine());
    answer("250 hello\r\n");
    EXPECT_EQ(ClientLine(), "MAIL FROM:<sender@example.org>");
    answer("250 ok\r\n");
    EXPECT_EQ(ClientLine(), "RCPT TO:<rcpt@example.org>");
    answer("250 ok\r\n");
    EXPECT_EQ(ClientLine(), "DATA");
    answer("354 go ahead\r\n");
    const std::string data = ClientData();
    EXPECT_THAT(data, testing::HasSubstr("\r\nThe text.\r\n"));
    EXPECT_THAT(data, testing::EndsWith("\r\n.\r\n"));
    // The reply to the message may take twice as long as any other.
    testsupport::RunFor(1500ms);
    Reply("250 queued\r\n");
    EXPECT_EQ(ClientLine(), "QUIT");
    // A goodbye that never comes ends the send, and it ends well: the message was taken.
    ASSERT_TRUE(WaitForDone());
    EXPECT_THAT(mail.events, Contains("info 4 "));
    EXPECT_THAT(mail.events, Not(Contains(StartsWith("error"))));
}

TEST_F(ReplyDeadlineTest, AServerThatTakesNoMoreOfTheMessageIsGivenUp)
{
    mail.setTimeoutReply(kLimitSeconds);
    // Far more than the system's buffers on both ends hold.
    mail.setMailText(std::vector<std::string>(400000, std::string(78, 'x')));
    RunToData();
    Reply("354 go ahead\r\n");
    ASSERT_TRUE(WaitForDone());
    EXPECT_THAT(mail.events, Contains(kGivenUp));
    EXPECT_THAT(mail.events, Not(Contains("info 4 ")));
}

TEST_F(ReplyDeadlineTest, TimeSpentInTheApplicationsHandlersIsNotTheServers)
{
    mail.setTimeoutReply(kLimitSeconds);
    const TSendMailInfoEvent record = mail.OnMailInfo;
    mail.OnMailInfo = [&](platform::component::TComponent* sender, SendMailInfo info, const std::string& text) {
        record(sender, info, text);
        // As a message box would, shown from the handler: its own loop runs meanwhile.
        if (info == Info_Reply && text == "220 ready")
            testsupport::RunFor(2500ms);
    };
    StartSend();
    Reply("220 ready\r\n");
    EXPECT_EQ(ClientLine(), HeloLine());
    Reply("250 hello\r\n");
    EXPECT_EQ(ClientLine(), "MAIL FROM:<sender@example.org>");
    EXPECT_THAT(mail.events, Not(Contains(StartsWith("error"))));
    EXPECT_TRUE(mail.Busy());
}

} // namespace
} // namespace mail
