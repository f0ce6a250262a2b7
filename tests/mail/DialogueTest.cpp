// The dialogue as a transcript: what the server says, and what the client must answer.
#include "tests/mail/SmtpPeer.h"

#include "tests/support/EventLoop.h"
#include "tests/support/ScriptedSmtpServer.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>

namespace mail {
namespace {

using testing::Contains;
using testing::StartsWith;
using testing::ElementsAre;
using testing::Not;

using DialogueTest = SmtpPeerTest;

TEST_F(DialogueTest, AWholeSendRunsFromGreetingToQuitAndEndsWhenTheServerCloses)
{
    StartSend();
    Reply("220 peer ready\r\n");
    EXPECT_EQ(ClientLine(), HeloLine());
    Reply("250 hello\r\n");
    EXPECT_EQ(ClientLine(), "MAIL FROM:<sender@example.org>");
    Reply("250 ok\r\n");
    EXPECT_EQ(ClientLine(), "RCPT TO:<rcpt@example.org>");
    Reply("250 ok\r\n");
    EXPECT_EQ(ClientLine(), "DATA");
    Reply("354 go ahead\r\n");
    const std::string data = ClientData();
    EXPECT_THAT(data, testing::EndsWith("\r\n.\r\n"));
    EXPECT_EQ(mail.done, 0);
    Reply("250 queued\r\n");
    EXPECT_EQ(ClientLine(), "QUIT");
    Reply("221 bye\r\n");
    testsupport::CloseDescriptor(peer);
    peer = -1;
    ASSERT_TRUE(WaitForDone());
    EXPECT_THAT(mail.events, ElementsAre("info 0 127.0.0.1", "info 1 220 peer ready", "info 1 250 hello",
                                         "info 1 250 ok", "info 9 rcpt@example.org", "info 1 250 ok",
                                         "info 1 354 go ahead", "info 1 250 queued", "info 4 ", "info 1 221 bye",
                                         "info 3 ", "done"));
    EXPECT_FALSE(mail.Busy());
    EXPECT_EQ(mail.sending.front(), HeloLine() + "\r\n");
}

TEST_F(DialogueTest, AServerThatAnswersQuitButKeepsTheLineOpenIsLeftAtOnce)
{
    // Far longer than the wait for the client below: only the client's own close ends it.
    mail.setTimeoutReply(300);
    RunToData();
    Reply("354 go ahead\r\n");
    ClientData();
    Reply("250 queued\r\n");
    EXPECT_EQ(ClientLine(), "QUIT");
    Reply("221-closing\r\n221 bye\r\n");
    EXPECT_TRUE(ClientClosed());
    ASSERT_TRUE(WaitForDone());
    testsupport::RunFor(std::chrono::milliseconds(50));
    const std::vector<std::string> tail(mail.events.end() - 6, mail.events.end());
    EXPECT_THAT(tail, ElementsAre("info 1 250 queued", "info 4 ", "info 1 221-closing", "info 1 221 bye", "info 3 ",
                                  "done"));
    EXPECT_EQ(mail.done, 1);
    EXPECT_EQ(mail.Socket, platform::winsock::kINVALID_SOCKET);
    EXPECT_FALSE(mail.Busy());
}

TEST_F(DialogueTest, OnlyTheLastLineOfAMultiLineReplyMovesTheDialogueOn)
{
    StartSend();
    Reply("220-first\r\n220-second\r\n");
    Reply("220 third\r\n");
    EXPECT_EQ(ClientLine(), HeloLine());
    Reply("250 hello\r\n");
    EXPECT_EQ(ClientLine(), "MAIL FROM:<sender@example.org>");
    EXPECT_THAT(InfoTexts(Info_Reply), ElementsAre("220-first", "220-second", "220 third", "250 hello"));
    // HELO went out once, after the third line.
    EXPECT_EQ(std::count_if(mail.sending.begin(), mail.sending.end(),
                            [](const std::string& text) { return text.rfind("HELO ", 0) == 0; }),
              1);
}

TEST_F(DialogueTest, AReplySplitOverTwoReadsIsTakenWhole)
{
    StartSend();
    Reply("22");
    ASSERT_TRUE(testsupport::RunUntil([&] { return mail.PendingText() == "22"; }));
    EXPECT_THAT(InfoTexts(Info_Reply), testing::IsEmpty());
    Reply("0 ready\r\n");
    EXPECT_EQ(ClientLine(), HeloLine());
    EXPECT_THAT(InfoTexts(Info_Reply), ElementsAre("220 ready"));
}

TEST_F(DialogueTest, TwoRepliesInOneReadAreAnsweredInOrder)
{
    StartSend();
    Reply("220 ready\r\n250 hello\r\n");
    EXPECT_EQ(ClientLine(), HeloLine());
    EXPECT_EQ(ClientLine(), "MAIL FROM:<sender@example.org>");
}

TEST_F(DialogueTest, AnyReplyThatIsNotNegativeCountsAsSuccess)
{
    StartSend();
    Reply("220 ready\r\n");
    EXPECT_EQ(ClientLine(), HeloLine());
    Reply("354 odd but positive\r\n");
    EXPECT_EQ(ClientLine(), "MAIL FROM:<sender@example.org>");
    Reply("1\r\n"); // shorter than a code: a last line
    EXPECT_EQ(ClientLine(), "RCPT TO:<rcpt@example.org>");
}

TEST_F(DialogueTest, ABareLineEndIsReportedAndOtherwiseIgnored)
{
    StartSend();
    Reply("220 ready\r\n");
    EXPECT_EQ(ClientLine(), HeloLine());
    Reply("\r\n");
    ASSERT_TRUE(testsupport::RunUntil([&] { return InfoTexts(Info_Reply).size() == 2; }));
    Reply("250 hello\r\n");
    EXPECT_EQ(ClientLine(), "MAIL FROM:<sender@example.org>");
    Reply("250 ok\r\n");
    // Had the empty line moved the dialogue on, this would be DATA or a second RCPT.
    EXPECT_EQ(ClientLine(), "RCPT TO:<rcpt@example.org>");
    EXPECT_THAT(InfoTexts(Info_Reply), ElementsAre("220 ready", "", "250 hello", "250 ok"));
}

TEST_F(DialogueTest, ABareLFEndsAReplyLineAsCRLFDoesAndALoneCRStaysInIt)
{
    StartSend();
    Reply("220-first\n220 ready\n");
    EXPECT_EQ(ClientLine(), HeloLine());
    Reply("250 hel");
    Reply("lo\n250 unasked\r\n");
    EXPECT_EQ(ClientLine(), "MAIL FROM:<sender@example.org>");
    EXPECT_EQ(ClientLine(), "RCPT TO:<rcpt@example.org>");
    Reply("250 a\rb\n");
    EXPECT_EQ(ClientLine(), "DATA");
    EXPECT_THAT(InfoTexts(Info_Reply),
                ElementsAre("220-first", "220 ready", "250 hello", "250 unasked", "250 a\rb"));
}

TEST_F(DialogueTest, ANegativeReplyOutsideTheRecipientsEndsTheSend)
{
    struct Case {
        std::vector<std::string> before; // positive replies that come first
        std::string negative;
    };
    const std::vector<Case> cases = {
        {{}, "554 go away"},
        {{"220 ready"}, "421 closing"},
        {{"220 ready", "250 hello"}, "550 sender refused"},
        {{"220 ready", "250 hello", "250 ok", "250 ok"}, "554 no valid recipients"},
        {{"220 ready", "250 hello"}, "-odd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.negative);
        RecordingSendMail local;
        Configure(local);
        local.setAction(TMailAction::Send_Mail);
        const int server = listener.Accept();
        ASSERT_GE(server, 0);
        std::string script;
        for (const std::string& line : c.before)
            script += line + "\r\n";
        ASSERT_TRUE(testsupport::WriteAll(server, script + c.negative + "\r\n"));
        ASSERT_TRUE(testsupport::RunUntil([&] { return local.done == 1; }));
        const std::vector<std::string> tail(local.events.end() - 2, local.events.end());
        EXPECT_THAT(tail, ElementsAre("error 13 Unexpected response: " + c.negative, "done"));
        EXPECT_TRUE(local.Cancelled());
        EXPECT_EQ(local.TO_Address(), "");
        EXPECT_THAT(testsupport::ReadToEnd(server), Not(testing::HasSubstr("QUIT")));
        testsupport::CloseDescriptor(server);
    }
}

TEST_F(DialogueTest, ARefusedRecipientIsReportedAndTheNextOneIsAnnounced)
{
    mail.setListTo({"second@example.org", "third@example.org"});
    ReachMailFrom();
    Reply("250 ok\r\n");
    EXPECT_EQ(ClientLine(), "RCPT TO:<rcpt@example.org>");
    Reply("250 ok\r\n");
    EXPECT_EQ(ClientLine(), "RCPT TO:<second@example.org>");
    Reply("550-no such user\r\n550 really\r\n");
    EXPECT_EQ(ClientLine(), "RCPT TO:<third@example.org>");
    Reply("250 ok\r\n");
    EXPECT_EQ(ClientLine(), "DATA");
    // Each line of the refusal reports the mailbox refused.
    EXPECT_EQ(std::count(mail.events.begin(), mail.events.end(), "info 8 second@example.org"), 2);
    EXPECT_THAT(mail.events, Not(Contains(testing::StartsWith("error"))));
}

struct RecipientCase {
    const char* name;
    std::string to;
    TStrings listTo, listCc, listBcc;
    std::vector<std::string> announced;
    std::string primary; // TO_Address while the send runs
};

class RecipientOrderTest : public SmtpPeerTest, public testing::WithParamInterface<RecipientCase> {};

TEST_P(RecipientOrderTest, RecipientsAreAnnouncedOncePerReplyInListOrder)
{
    const RecipientCase& c = GetParam();
    mail.setTO_Address(c.to);
    mail.setTO_Name(c.to.empty() ? "" : "Primary Name");
    mail.setListTo(c.listTo);
    mail.setListcc(c.listCc);
    mail.setListBcc(c.listBcc);
    EXPECT_EQ(RunToData(), c.announced);
    EXPECT_EQ(mail.TO_Address(), c.primary);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, RecipientOrderTest,
    testing::Values(
        RecipientCase{"PrimaryThenCcThenBcc", "a@x.org", {}, {"b@x.org|Bee"}, {"c@x.org"},
                      {"a@x.org", "b@x.org", "c@x.org"}, "a@x.org"},
        RecipientCase{"PrimaryTakenFromListTo", "", {"a@x.org|Ay", "b@x.org"}, {}, {}, {"a@x.org", "b@x.org"},
                      "a@x.org"},
        RecipientCase{"PrimaryTakenFromCc", "", {}, {"b@x.org|Bee", "c@x.org"}, {"d@x.org"},
                      {"b@x.org", "c@x.org", "d@x.org"}, "b@x.org"},
        RecipientCase{"PrimaryTakenFromBcc", "", {}, {}, {"d@x.org", "e@x.org"}, {"d@x.org", "e@x.org"},
                      "d@x.org"},
        RecipientCase{"EveryListAfterThePrimary", "a@x.org", {"b@x.org", "c@x.org"}, {"d@x.org"},
                      {"e@x.org", "f@x.org"}, {"a@x.org", "b@x.org", "c@x.org", "d@x.org", "e@x.org", "f@x.org"},
                      "a@x.org"}),
    [](const testing::TestParamInfo<RecipientCase>& info) { return std::string(info.param.name); });

TEST_F(DialogueTest, NoRecipientAtAllEndsTheSendBeforeAnyConnection)
{
    mail.setTO_Address("");
    mail.setListTo({"|a name but no mailbox"});
    mail.setAction(TMailAction::Send_Mail);
    EXPECT_EQ(mail.Socket, platform::winsock::kINVALID_SOCKET);
    ASSERT_TRUE(WaitForDone());
    EXPECT_THAT(mail.events, ElementsAre("error 18 Mail Destination Error", "done"));
    EXPECT_TRUE(mail.ListTo().empty());
}

TEST_F(DialogueTest, AKeptConnectionIsReusedWithoutGreetingOrHelo)
{
    mail.setKeepConnectionOpen(true);
    RunToData();
    Reply("354 go\r\n");
    ClientData();
    Reply("250 queued\r\n");
    ASSERT_TRUE(WaitForDone());
    EXPECT_TRUE(mail.Connected);
    EXPECT_FALSE(mail.Busy());

    mail.events.clear();
    mail.setTO_Address("next@example.org");
    mail.setAction(TMailAction::Send_Mail);
    // The command went out while Action was being written.
    EXPECT_EQ(mail.sending.back(), "MAIL FROM:<sender@example.org>\r\n");
    EXPECT_THAT(mail.events, ElementsAre("info 1  "));
    EXPECT_EQ(ClientLine(), "MAIL FROM:<sender@example.org>");
    Reply("250 ok\r\n");
    EXPECT_EQ(ClientLine(), "RCPT TO:<next@example.org>");
    Reply("250 ok\r\n");
    EXPECT_EQ(ClientLine(), "DATA");
    EXPECT_THAT(mail.events, Not(Contains(testing::StartsWith("info 0 "))));

    // The server ending the kept connection brings one more OnDone.
    Reply("354 go\r\n");
    ClientData();
    Reply("250 queued\r\n");
    ASSERT_TRUE(WaitForDone(2));
    testsupport::CloseDescriptor(peer);
    peer = -1;
    ASSERT_TRUE(WaitForDone(3));
    EXPECT_THAT(mail.events, testing::IsSupersetOf({"info 3 ", "done"}));
    EXPECT_THAT(mail.events, Not(Contains(testing::StartsWith("error"))));
}

TEST_F(DialogueTest, CancellingAKeptConnectionClosesItWithoutQuit)
{
    mail.setKeepConnectionOpen(true);
    RunToData();
    Reply("354 go\r\n");
    ClientData();
    Reply("250 queued\r\n");
    ASSERT_TRUE(WaitForDone());
    mail.setAction(TMailAction::Cancel_SendMail);
    EXPECT_TRUE(ClientClosed());
    ASSERT_TRUE(WaitForDone(2));
    EXPECT_THAT(mail.sending, Not(Contains("QUIT\r\n")));
    EXPECT_FALSE(mail.Connected);
}

TEST_F(DialogueTest, AServerThatClosesAfterAcceptingTheMessageEndsTheSendWithoutError)
{
    RunToData();
    Reply("354 go\r\n");
    ClientData();
    Reply("250 queued\r\n");
    EXPECT_EQ(ClientLine(), "QUIT");
    testsupport::CloseDescriptor(peer);
    peer = -1;
    ASSERT_TRUE(WaitForDone());
    const std::vector<std::string> tail(mail.events.end() - 3, mail.events.end());
    EXPECT_THAT(tail, ElementsAre("info 4 ", "info 3 ", "done"));
}

enum class QuitFate { Refused, RefusedThenClosed, Reset, ClosedWithoutReply, AnsweredAndKeptOpen };

class QuitFateTest : public SmtpPeerTest, public testing::WithParamInterface<QuitFate> {};

TEST_P(QuitFateTest, WhateverBecomesOfQuitASendWhoseMessageWasTakenSucceeds)
{
    RunToData();
    Reply("354 go\r\n");
    ClientData();
    Reply("250 queued\r\n");
    ASSERT_EQ(ClientLine(), "QUIT");
    switch (GetParam()) {
    case QuitFate::Refused:
        Reply("500 no goodbyes here\r\n");
        // The client does not wait for a close that may never come.
        EXPECT_TRUE(ClientClosed());
        break;
    case QuitFate::RefusedThenClosed:
        Reply("421 bye anyway\r\n");
        testsupport::CloseDescriptor(peer);
        peer = -1;
        break;
    case QuitFate::Reset:
        testsupport::CloseWithReset(peer);
        peer = -1;
        break;
    case QuitFate::ClosedWithoutReply:
        testsupport::CloseDescriptor(peer);
        peer = -1;
        break;
    case QuitFate::AnsweredAndKeptOpen:
        Reply("221 bye\r\n");
        EXPECT_TRUE(ClientClosed());
        break;
    }
    ASSERT_TRUE(WaitForDone());
    testsupport::RunFor(std::chrono::milliseconds(50));
    EXPECT_EQ(mail.done, 1);
    EXPECT_THAT(mail.events, Contains("info 4 "));
    EXPECT_THAT(mail.events, Not(Contains(StartsWith("error"))));
    EXPECT_EQ(mail.Socket, platform::winsock::kINVALID_SOCKET);
    EXPECT_FALSE(mail.Busy());
    EXPECT_FALSE(mail.Cancelled());
}

std::string QuitFateName(const testing::TestParamInfo<QuitFate>& info)
{
    switch (info.param) {
    case QuitFate::Refused: return "Refused";
    case QuitFate::RefusedThenClosed: return "RefusedThenClosed";
    case QuitFate::Reset: return "Reset";
    case QuitFate::ClosedWithoutReply: return "ClosedWithoutReply";
    case QuitFate::AnsweredAndKeptOpen: return "AnsweredAndKeptOpen";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Fates, QuitFateTest,
                         testing::Values(QuitFate::Refused, QuitFate::RefusedThenClosed, QuitFate::Reset,
                                         QuitFate::ClosedWithoutReply, QuitFate::AnsweredAndKeptOpen),
                         QuitFateName);

TEST_F(DialogueTest, AServerThatClosesRightAfterTakingTheMessageNeverMakesTheSendFail)
{
    // The server's close races our QUIT, which meets its reset; a send whose message was
    // taken must end well however that race goes.
    constexpr int kRuns = 50;
    testsupport::ScriptedSmtpServer server(testsupport::SmtpScript{
        .sessions = std::vector(kRuns, testsupport::SmtpScript::Opening::Greet), .closeAfterMessage = true});
    int failed = 0;
    for (int run = 0; run < kRuns; ++run) {
        RecordingSendMail local;
        Configure(local);
        local.setSMTP_Port(server.Port());
        local.setMailText({"A line of text."});
        local.setAction(TMailAction::Send_Mail);
        ASSERT_TRUE(testsupport::RunUntil([&] { return local.done >= 1; })) << "run " << run;
        ASSERT_THAT(local.events, Contains("info 4 ")) << "run " << run;
        if (std::any_of(local.events.begin(), local.events.end(),
                        [](const std::string& event) { return event.starts_with("error"); })) {
            ++failed;
            ADD_FAILURE() << "run " << run << ": " << testing::PrintToString(local.events);
        }
        EXPECT_EQ(local.done, 1) << "run " << run;
    }
    EXPECT_EQ(failed, 0) << "of " << kRuns;
    for (const std::string& transcript : server.Transcripts())
        EXPECT_THAT(transcript, testing::HasSubstr("A line of text.\r\n"));
}

TEST_F(DialogueTest, WhenEveryRecipientIsRefusedNoDataIsSentAndTheLastRefusalEndsTheSend)
{
    mail.setListTo({"second@example.org"});
    ReachMailFrom();
    Reply("250 ok\r\n");
    EXPECT_EQ(ClientLine(), "RCPT TO:<rcpt@example.org>");
    Reply("550 5.1.1 no such user\r\n");
    EXPECT_EQ(ClientLine(), "RCPT TO:<second@example.org>");
    Reply("553-5.7.1 not here\r\n553 5.7.1 relaying denied\r\n");
    EXPECT_EQ(ClientLine(), "QUIT");
    EXPECT_TRUE(ClientClosed());
    ASSERT_TRUE(WaitForDone());
    const std::vector<std::string> tail(mail.events.end() - 5, mail.events.end());
    EXPECT_THAT(tail, ElementsAre("info 8 second@example.org", "info 1 553 5.7.1 relaying denied",
                                  "info 8 second@example.org", "error 18 553 5.7.1 relaying denied", "done"));
    EXPECT_THAT(mail.sending, Not(Contains("DATA\r\n")));
    EXPECT_TRUE(mail.Cancelled());
}

TEST_F(DialogueTest, OneRecipientTakenIsEnoughForTheMessage)
{
    // The order does not matter: accepted first or last.
    for (const bool acceptedFirst : {true, false}) {
        SCOPED_TRACE(acceptedFirst);
        RecordingSendMail local;
        Configure(local);
        local.setListTo({"second@example.org"});
        local.setAction(TMailAction::Send_Mail);
        const int server = listener.Accept();
        ASSERT_GE(server, 0);
        const std::string refusal = "550 no\r\n";
        const std::string taken = "250 ok\r\n";
        ASSERT_TRUE(testsupport::WriteAll(server, "220 ready\r\n250 hello\r\n250 ok\r\n" +
                                                      (acceptedFirst ? taken + refusal : refusal + taken)));
        ASSERT_TRUE(testsupport::RunUntil([&] { return !local.sending.empty() && local.sending.back() == "DATA\r\n"; }));
        EXPECT_THAT(local.events, Not(Contains(StartsWith("error"))));
        local.setAction(TMailAction::Cancel_SendMail);
        testsupport::CloseDescriptor(server);
        ASSERT_TRUE(testsupport::RunUntil([&] { return local.done == 1; }));
    }
}

TEST_F(DialogueTest, AServerThatClosesEarlyEndsTheSendAsPrematurelyDisconnected)
{
    ReachMailFrom();
    testsupport::CloseDescriptor(peer);
    peer = -1;
    ASSERT_TRUE(WaitForDone());
    const std::vector<std::string> tail(mail.events.end() - 3, mail.events.end());
    EXPECT_THAT(tail, ElementsAre("info 3 ", "error 17 Prematurely Disconnected", "done"));
    // No cancellation on this path: the recipients stay as they were given.
    EXPECT_FALSE(mail.Cancelled());
}

TEST_F(DialogueTest, AReplyLineWithoutEndCannotMakeTheClientHoldAllOfIt)
{
    StartSend();
    Reply(std::string(SendMail::kMaxReplyLine + 1, 'x'));
    ASSERT_TRUE(WaitForDone());
    ASSERT_EQ(mail.events.size(), 3u);
    EXPECT_EQ(mail.events[1], "error 13 Unexpected response: " + std::string(SendMail::kMaxReplyLine, 'x'));
    EXPECT_TRUE(ClientClosed());
}

TEST_F(DialogueTest, AReplyLineOfTheLongestLengthKeptIsStillAnswered)
{
    StartSend();
    Reply("220 " + std::string(SendMail::kMaxReplyLine - 4, 'x') + "\r\n");
    EXPECT_EQ(ClientLine(), HeloLine());
}

TEST_F(DialogueTest, AMailboxOfTheLongestLengthGoesOutWholeOnItsCommandLine)
{
    // 64 octets of local part and 254 in all: the path's 256 with its brackets.
    const std::string longest = std::string(64, 'f') + "@" + std::string(63, 'd') + "." + std::string(63, 'd') +
                                "." + std::string(61, 'd');
    ASSERT_EQ(longest.size(), 254u);
    mail.setFROM_Address(longest);
    mail.setTO_Address(longest);
    EXPECT_EQ(ReachMailFrom(), "MAIL FROM:<" + longest + ">");
    Reply("250 ok\r\n");
    EXPECT_EQ(ClientLine(), "RCPT TO:<" + longest + ">");
}

TEST_F(DialogueTest, ACutLineKeepsItsUtf8CharactersWhole)
{
    // A sender in UTF-8 whose "From: " line is longer than a line goes; "ü" is two bytes, and
    // the line's 253rd byte would be the first of them.
    const std::string from = std::string(64, 'f') + "@" + std::string(63, 'd') + "." + std::string(63, 'd') + "." +
                             std::string(51, 'd') + "\xC3\xBC" + "ddddd";
    mail.setFROM_Address(from);
    StartSend();
    Reply("220 peer ready\r\n");
    EXPECT_EQ(ClientLine(), "EHLO " + HeloLine().substr(5));
    Reply("250-peer\r\n250 SMTPUTF8\r\n");
    EXPECT_EQ(ClientLine(), "MAIL FROM:<" + from + "> SMTPUTF8");
    Reply("250 ok\r\n");
    EXPECT_EQ(ClientLine(), "RCPT TO:<rcpt@example.org>");
    Reply("250 ok\r\n");
    EXPECT_EQ(ClientLine(), "DATA");
    Reply("354 go ahead\r\n");
    const std::string data = ClientData();
    EXPECT_EQ(data.substr(0, data.find("\r\n")), "From:  <" + from.substr(0, 244));
}

TEST_F(DialogueTest, LineEndsInTheSenderNeverReachTheWire)
{
    mail.setFROM_Address("me@example.org>\r\nRCPT TO:<victim@example.org");
    mail.setAction(TMailAction::Send_Mail);
    EXPECT_EQ(mail.Socket, platform::winsock::kINVALID_SOCKET);
    ASSERT_TRUE(WaitForDone());
    EXPECT_THAT(mail.events, ElementsAre("error 18 Invalid sender mailbox: me@example.org>\r\nRCPT TO:<victim@example.org",
                                         "done"));
    EXPECT_THAT(mail.sending, testing::IsEmpty());
}

TEST_F(DialogueTest, CancellingWhileWaitingForAReplyClosesAtOnceWithoutAnError)
{
    StartSend();
    Reply("220 ready\r\n");
    ClientLine();
    mail.setAction(TMailAction::Cancel_SendMail);
    EXPECT_EQ(mail.Socket, platform::winsock::kINVALID_SOCKET);
    Reply("250 hello\r\n"); // too late: never read
    ASSERT_TRUE(WaitForDone());
    EXPECT_TRUE(ClientClosed());
    EXPECT_THAT(mail.events, Not(Contains(testing::StartsWith("error"))));
    EXPECT_THAT(InfoTexts(Info_Reply), ElementsAre("220 ready"));
}

} // namespace
} // namespace mail
