// Submission as a transcript: what a server in plain text says, and what the client must answer
// before any TLS. (The TLS handshakes themselves are judged by real servers, in the e2e tests.)
#include "tests/mail/SmtpPeer.h"

#include "tests/support/EventLoop.h"

#include <gmock/gmock.h>

namespace mail {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

class SubmissionDialogueTest : public SmtpPeerTest {
protected:
    // "EHLO " and the same name as HELO's.
    static std::string EhloLine() { return "EHLO " + HeloLine().substr(5); }

    // Greets, and answers EHLO with these lines.
    void ReachAfterEhlo(const std::vector<std::string>& ehloReply)
    {
        StartSend();
        Reply("220 submission ready\r\n");
        ASSERT_EQ(ClientLine(), EhloLine());
        std::string reply;
        for (const std::string& line : ehloReply)
            reply += line + "\r\n";
        Reply(reply);
    }

    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        for (const std::string& event : mail.events)
            if (event.starts_with("error "))
                errors.push_back(event);
        return errors;
    }
};

TEST_F(SubmissionDialogueTest, WithoutSecurityOrUserNameTheDialogueIsThePlainOne)
{
    // The whole of what the client says, byte for byte, as before submission existed.
    StartSend();
    Reply("220 ESMTP ready, offering everything\r\n");
    EXPECT_EQ(ClientLine(), HeloLine());
    Reply("250 hello\r\n");
    EXPECT_EQ(ClientLine(), "MAIL FROM:<sender@example.org>");
    EXPECT_EQ(mail.sending.front(), HeloLine() + "\r\n");
    EXPECT_THAT(mail.sending, Not(Contains(HasSubstr("EHLO"))));
}

TEST_F(SubmissionDialogueTest, StartTlsThatTheServerDoesNotOfferEndsTheSendWithoutFallingBack)
{
    mail.setSecurity(TSecurity::StartTls);
    mail.setUserName("user");
    mail.setPassword("secret");
    ReachAfterEhlo({"250-server", "250-AUTH PLAIN LOGIN", "250 SIZE 1000"});
    EXPECT_EQ(ClientLine(), "QUIT");
    ASSERT_TRUE(WaitForDone());
    EXPECT_EQ(ClientLine(), "<closed>");
    EXPECT_THAT(Errors(), ElementsAre("error 20 The server does not offer STARTTLS"));
    EXPECT_THAT(mail.ServerCapabilities().AuthMechanisms, ElementsAre("PLAIN", "LOGIN"));
    EXPECT_EQ(mail.ServerCapabilities().SizeLimit, 1000u);
}

TEST_F(SubmissionDialogueTest, AServerThatRefusesEhloOffersNothingSoStartTlsEndsTheSend)
{
    mail.setSecurity(TSecurity::StartTls);
    ReachAfterEhlo({"502 5.5.2 say HELO"});
    // No HELO: it could bring no STARTTLS.
    EXPECT_EQ(ClientLine(), "QUIT");
    ASSERT_TRUE(WaitForDone());
    EXPECT_THAT(Errors(), ElementsAre("error 20 The server does not offer STARTTLS"));
}

TEST_F(SubmissionDialogueTest, AUserNameWithoutEncryptionEndsTheSendBeforeAnyAuth)
{
    mail.setUserName("user");
    mail.setPassword("secret");
    ReachAfterEhlo({"250-server", "250 AUTH PLAIN LOGIN"});
    EXPECT_EQ(ClientLine(), "QUIT");
    ASSERT_TRUE(WaitForDone());
    EXPECT_THAT(Errors(), ElementsAre("error 25 The user name and password are sent only over an encrypted connection"));
    EXPECT_THAT(mail.sending, Not(Contains(HasSubstr("AUTH"))));
}

TEST_F(SubmissionDialogueTest, ARefusedStartTlsEndsTheSendWithTheServersText)
{
    mail.setSecurity(TSecurity::StartTls);
    ReachAfterEhlo({"250-server", "250 STARTTLS"});
    EXPECT_EQ(ClientLine(), "STARTTLS");
    Reply("454 4.7.0 TLS not available now\r\n");
    EXPECT_EQ(ClientLine(), "QUIT");
    ASSERT_TRUE(WaitForDone());
    EXPECT_THAT(Errors(), ElementsAre("error 21 STARTTLS refused: 454 4.7.0 TLS not available now"));
}

TEST_F(SubmissionDialogueTest, WhatCameWithTheYesToStartTlsIsThrownAwayAndTlsBegins)
{
    mail.setSecurity(TSecurity::StartTls);
    ReachAfterEhlo({"250-server", "250 STARTTLS"});
    EXPECT_EQ(ClientLine(), "STARTTLS");
    // Text injected behind the yes, in plain text, must not be taken for the server's after
    // the handshake.
    Reply("220 go ahead\r\n250-AUTH PLAIN\r\n250 injected\r\n");
    ASSERT_TRUE(testsupport::RunUntil([&] { return testsupport::HasDataWaiting(peer); }));
    const std::string hello = testsupport::ReadAvailable(peer);
    // A TLS handshake record (22), version 3.x: the ClientHello.
    ASSERT_GE(hello.size(), 5u);
    EXPECT_EQ(hello[0], '\x16');
    EXPECT_EQ(hello[1], '\x03');
    EXPECT_EQ(mail.CurrentStep(), SendMail::Step::Handshake);
    EXPECT_THAT(InfoTexts(Info_Reply), Not(Contains(HasSubstr("injected"))));
    EXPECT_THAT(InfoTexts(Info_Reply), Not(Contains("250-AUTH PLAIN")));
    // The server that injected cannot finish the handshake: it closes.
    testsupport::CloseDescriptor(peer);
    peer = -1;
    ASSERT_TRUE(WaitForDone());
    EXPECT_THAT(mail.sending, Not(Contains(HasSubstr("AUTH"))));
}

} // namespace
} // namespace mail
