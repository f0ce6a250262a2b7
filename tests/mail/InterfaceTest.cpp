// The component's face: properties, the Action command, OnDone and the failures of a send's
// start (look-up, connect, time limits).
#include "tests/mail/SmtpPeer.h"

#include "platform/messages/HiddenWindow.h"
#include "platform/messages/MessageQueue.h"
#include "tests/net/BlockingResolver.h"
#include "tests/support/EventLoop.h"

#include <gmock/gmock.h>

namespace mail {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Not;

namespace ws = platform::winsock;

TEST(SendMailProperties, StartAsDocumented)
{
    SendMail mail;
    EXPECT_EQ(mail.SMTP_Server(), "");
    EXPECT_EQ(mail.SMTP_Port(), 25);
    EXPECT_EQ(mail.Action(), TMailAction::None);
    EXPECT_EQ(mail.Version(), "SendMail 1.3.9");
    EXPECT_FALSE(mail.KeepConnectionOpen());
    EXPECT_FALSE(mail.WinsockStarted());
    EXPECT_EQ(mail.TimeoutConnect(), 0);
    EXPECT_EQ(mail.TimeoutArp(), 0);
    EXPECT_TRUE(mail.MailText().empty() && mail.ListTo().empty() && mail.Listcc().empty() &&
                mail.ListBcc().empty() && mail.Attachments().empty() && mail.Headers().empty());
    EXPECT_FALSE(mail.Busy());

    mail.setVersion("something else");
    EXPECT_EQ(mail.Version(), "SendMail 1.3.9");
    mail.setTimeoutConnect(5);
    mail.setTimeoutArp(7);
    EXPECT_EQ(mail.TVelaSocket::TimeoutConnect, 5);
    EXPECT_EQ(mail.TVelaSocket::TimeoutArp, 7);
}

TEST(SendMailProperties, TheServerIsAnAddressWhenItStartsWithADigitAndAnEmptyTextKeepsTheLast)
{
    SendMail mail;
    mail.setSMTP_Server("127.0.0.7");
    EXPECT_EQ(mail.ServerAddress, "127.0.0.7");
    EXPECT_EQ(mail.ServerHost, "");
    mail.setSMTP_Server("mail.example.org");
    EXPECT_EQ(mail.ServerAddress, "");
    EXPECT_EQ(mail.ServerHost, "mail.example.org");
    mail.setSMTP_Server("");
    EXPECT_EQ(mail.SMTP_Server(), "");
    EXPECT_EQ(mail.ServerHost, "mail.example.org");
}

TEST(SendMailProperties, ListsAreCopiesOfWhatTheyAreGiven)
{
    SendMail mail;
    TStrings lines = {"one", "two"};
    mail.setMailText(lines);
    lines.push_back("three");
    EXPECT_THAT(mail.MailText(), ElementsAre("one", "two"));
}

TEST(SendMailProperties, WinsockStartedStartsAndReleasesTheLibrary)
{
    SendMail mail;
    mail.setWinsockStarted(true);
    EXPECT_TRUE(mail.WinsockStarted());
    EXPECT_TRUE(mail.Loaded);
    mail.setWinsockStarted(false);
    EXPECT_FALSE(mail.WinsockStarted());
    EXPECT_FALSE(mail.Loaded);
}

TEST(SendMailCancel, CancellingWithoutASendEmptiesTheRecipientsAndEndsOnce)
{
    RecordingSendMail mail;
    mail.setTO_Address("a@x.org");
    mail.setTO_Name("A");
    mail.setListTo({"b@x.org"});
    mail.setListcc({"c@x.org"});
    mail.setListBcc({"d@x.org"});
    mail.setMailText({"kept"});
    mail.setAction(TMailAction::Cancel_SendMail);
    EXPECT_EQ(mail.TO_Address(), "");
    EXPECT_EQ(mail.TO_Name(), "");
    EXPECT_TRUE(mail.ListTo().empty() && mail.Listcc().empty() && mail.ListBcc().empty());
    EXPECT_THAT(mail.MailText(), ElementsAre("kept"));
    ASSERT_TRUE(testsupport::RunUntil([&] { return mail.done == 1; }));
    mail.setAction(TMailAction::Cancel_SendMail);
    testsupport::RunFor(std::chrono::milliseconds(50));
    EXPECT_EQ(mail.done, 1);
    EXPECT_THAT(mail.events, ElementsAre("done"));
}

using SendMailDone = SmtpPeerTest;

TEST_F(SendMailDone, OnlyTheComponentsOwnMessageEndsASend)
{
    // A send that waits for the server's greeting.
    StartSend();
    platform::messages::PostWindowMessage(mail.WindowHandle, SendMail::WM_MAILDONE + 1, 0, 0);
    platform::messages::PostWindowMessage(mail.WindowHandle, SendMail::WM_MAILDONE + 100, 0, 0);
    testsupport::RunFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(mail.Busy());
    EXPECT_EQ(mail.done, 0);
    platform::messages::PostWindowMessage(mail.WindowHandle, SendMail::WM_MAILDONE, 0, 0);
    ASSERT_TRUE(testsupport::RunUntil([&] { return mail.done == 1; }));
    EXPECT_FALSE(mail.Busy());
}

using StartTest = SmtpPeerTest;

TEST_F(StartTest, ASecondSendWhileBusyIsRefusedAndANewOneIsAcceptedFromOnDone)
{
    StartSend();
    mail.events.clear();
    mail.setAction(TMailAction::Send_Mail);
    EXPECT_EQ(mail.Action(), TMailAction::None);
    EXPECT_THAT(mail.events, ElementsAre("info 13 "));

    // A failure ends the first send; its OnDone starts the next one at once.
    bool again = false;
    const auto record = mail.OnDone;
    mail.OnDone = [&](platform::component::TComponent* sender) {
        record(sender);
        if (!std::exchange(again, true)) {
            mail.setTO_Address("again@example.org");
            mail.setAction(TMailAction::Send_Mail);
        }
    };
    Reply("554 not now\r\n");
    ASSERT_TRUE(WaitForDone());
    EXPECT_TRUE(mail.Busy());
    const int second = listener.Accept();
    ASSERT_GE(second, 0);
    testsupport::CloseDescriptor(second);
}

TEST_F(StartTest, AServerGivenByNameIsLookedUpOnceAndThenUsedByAddress)
{
    mail.setSMTP_Server("localhost");
    StartSend();
    EXPECT_THAT(mail.events, ElementsAre("info 15 localhost", "info 14 127.0.0.1", "info 0 127.0.0.1"));
    EXPECT_EQ(mail.ServerAddress, "127.0.0.1");
}

TEST_F(StartTest, AServerGivenByAddressIsNotLookedUp)
{
    StartSend();
    EXPECT_THAT(mail.events, ElementsAre("info 0 127.0.0.1"));
}

TEST(SendMailStart, FailuresBeforeTheDialogueAreReportedAndEndTheSend)
{
    struct Case {
        const char* name;
        std::function<void(RecordingSendMail&)> arrange;
        std::vector<std::string> events;
    };
    testsupport::RefusingPort refusing;
    const std::vector<Case> cases = {
        {"refused",
         [&](RecordingSendMail& mail) {
             mail.setSMTP_Server("127.0.0.1");
             mail.setSMTP_Port(refusing.Port());
         },
         {"error 12 Connection Refused", "done"}},
        {"name not found",
         [](RecordingSendMail& mail) {
             mail.setSMTP_Server("no-such-host.invalid");
             ws::SetResolver([](const std::string&) { return ws::HostAnswer{ws::kWSAHOST_NOT_FOUND, {}, {}, {}}; });
         },
         {"info 15 no-such-host.invalid", "error 16 Address resolution error", "done"}},
        {"name too long for a look-up",
         [](RecordingSendMail& mail) { mail.setSMTP_Server(std::string(64, 'h')); },
         {"info 15 " + std::string(64, 'h'), "error 16 Address resolution error", "done"}},
        {"address not available",
         [](RecordingSendMail& mail) { mail.setSMTP_Server("0.0.0.0"); },
         {"error 11 Address not available", "done"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSendMail mail;
        mail.setTO_Address("rcpt@example.org");
        c.arrange(mail);
        mail.setAction(TMailAction::Send_Mail);
        ASSERT_TRUE(testsupport::RunUntil([&] { return mail.done == 1; }));
        ws::SetResolver({});
        EXPECT_EQ(mail.events, c.events);
        EXPECT_TRUE(mail.Cancelled());
        EXPECT_EQ(mail.TO_Address(), "");
    }
}

TEST(SendMailStart, ALookupThatOutlastsItsTimeLimitEndsTheSend)
{
    net::BlockingResolver resolver(ws::HostAnswer{0, "slow", {}, {0x0100007f}});
    RecordingSendMail mail;
    mail.setSMTP_Server("slow.example.org");
    mail.setTO_Address("rcpt@example.org");
    mail.setTimeoutArp(1);
    mail.setAction(TMailAction::Send_Mail);
    ASSERT_TRUE(testsupport::RunUntil([&] { return mail.done == 1; }));
    EXPECT_THAT(mail.events, ElementsAre("info 15 slow.example.org", "error 8 Connection timed out", "done"));
    resolver.Release();
    // The answer that comes after all is not taken.
    testsupport::RunUntil([&] { return resolver.Finished() == 1; });
    testsupport::RunFor(std::chrono::milliseconds(50));
    EXPECT_THAT(mail.events, Not(Contains(testing::StartsWith("info 14"))));
}

TEST(SendMailStart, ALibraryThatCannotStartEndsTheSend)
{
    RecordingSendMail mail;
    mail.setTO_Address("rcpt@example.org");
    mail.setSMTP_Server("127.0.0.1");
    // A stand-in whose first startup fails.
    ASSERT_TRUE(mail.LoadWinsock(FAKES_DIR "/libfake_wsock_startup_fails_once.so"));
    mail.setAction(TMailAction::Send_Mail);
    ASSERT_TRUE(testsupport::RunUntil([&] { return mail.done == 1; }));
    EXPECT_THAT(mail.events, ElementsAre("error 1 Winsock not initiliazed", "done"));
}

} // namespace
} // namespace mail
