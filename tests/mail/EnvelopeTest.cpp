// The envelope against a server that writes down every line: a text that is no mailbox never
// reaches it, in whatever property it is given, and a mailbox goes as it was given.
#include "tests/mail/SmtpPeer.h"

#include "tests/support/EventLoop.h"
#include "tests/support/ScriptedSmtpServer.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

namespace mail {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testsupport::ScriptedSmtpServer;
using testsupport::SmtpScript;

// Where a mailbox is given, and the text that an error names it by.
struct Role {
    const char* name;
    std::function<void(SendMail&, const std::string&)> give;
    const char* refusal;
};

const Role kRoles[] = {
    {"sender", [](SendMail& m, const std::string& t) { m.setFROM_Address(t); }, "Invalid sender mailbox: "},
    {"primary", [](SendMail& m, const std::string& t) { m.setTO_Address(t); }, "Invalid recipient mailbox: "},
    {"ListTo", [](SendMail& m, const std::string& t) { m.setListTo({"b@example.org", t + "|A Name"}); },
     "Invalid recipient mailbox: "},
    {"Listcc", [](SendMail& m, const std::string& t) { m.setListcc({t}); }, "Invalid recipient mailbox: "},
    {"ListBcc", [](SendMail& m, const std::string& t) { m.setListBcc({t}); }, "Invalid recipient mailbox: "},
};

void Address(SendMail& mail, std::uint16_t port)
{
    mail.setSMTP_Server("127.0.0.1");
    mail.setSMTP_Port(port);
    mail.setFROM_Address("sender@example.org");
    mail.setTO_Address("rcpt@example.org");
}

TEST(EnvelopeTest, NoTextThatIsNoMailboxReachesTheServer)
{
    const std::string cases[] = {
        "a@b.org> NOTIFY=SUCCESS ORCPT=rfc822;x",
        "a@b.org>,<c@d.org",
        "me@example.org>\r\nRCPT TO:<victim@example.org",
        "a b@example.org",
        "a@example.org\n",
        std::string("a\0b@example.org", 15),
        "a\tb@example.org",
        "nobody",
        "@example.org",
        "a@",
        "a..b@example.org",
        ".a@example.org",
        "a.@example.org",
        std::string(65, 'l') + "@example.org",
        std::string(64, 'l') + "@" + std::string(63, 'd') + "." + std::string(63, 'd') + "." + std::string(62, 'd'),
    };
    // One session: a send that connected for a text refused would take it.
    ScriptedSmtpServer server;
    for (const Role& role : kRoles) {
        for (const std::string& text : cases) {
            SCOPED_TRACE(testing::Message() << role.name << " " << testing::PrintToString(text));
            RecordingSendMail mail;
            Address(mail, server.Port());
            role.give(mail, text);
            mail.setAction(TMailAction::Send_Mail);
            EXPECT_EQ(mail.Socket, platform::winsock::kINVALID_SOCKET);
            ASSERT_TRUE(testsupport::RunUntil([&] { return mail.done == 1; }));
            EXPECT_THAT(mail.events, ElementsAre("error 18 " + std::string(role.refusal) + text, "done"));
            EXPECT_THAT(mail.sending, testing::IsEmpty());
        }
    }
    // An entry with a name and no mailbox is none either.
    RecordingSendMail unnamed;
    Address(unnamed, server.Port());
    unnamed.setListcc({"|Only A Name"});
    unnamed.setAction(TMailAction::Send_Mail);
    ASSERT_TRUE(testsupport::RunUntil([&] { return unnamed.done == 1; }));
    EXPECT_THAT(unnamed.events, ElementsAre("error 18 Invalid recipient mailbox: ", "done"));

    RecordingSendMail good;
    Address(good, server.Port());
    good.setAction(TMailAction::Send_Mail);
    ASSERT_TRUE(testsupport::RunUntil([&] { return good.done == 1; }));
    ASSERT_EQ(server.Transcripts().size(), 1u);
    EXPECT_THAT(server.Transcript(), HasSubstr("MAIL FROM:<sender@example.org>\r\nRCPT TO:<rcpt@example.org>\r\nDATA\r\n"));
}

TEST(EnvelopeTest, EveryFormOfMailboxGoesOutAsItWasGiven)
{
    const std::string cases[] = {
        "plain@example.org",
        "!#$%&'*+-/=?^_`{}~.09AZaz@example.org",
        "\"John \\\"Q\\\" Smith\"@example.org",
        "\"a<b>,c\"@example.org",
        "postmaster@[127.0.0.1]",
        "postmaster@[IPv6:::1]",
        std::string(64, 'l') + "@" + std::string(63, 'd') + "." + std::string(63, 'd') + "." + std::string(61, 'd'),
    };
    // Each as the sender, then as a recipient of Listcc, then the null reverse path.
    const std::size_t count = std::size(cases);
    ScriptedSmtpServer server(SmtpScript{.sessions = std::vector(2 * count + 1, SmtpScript::Opening::Greet)});
    const auto send = [&](const std::function<void(SendMail&)>& give) {
        RecordingSendMail mail;
        Address(mail, server.Port());
        give(mail);
        mail.setAction(TMailAction::Send_Mail);
        ASSERT_TRUE(testsupport::RunUntil([&] { return mail.done == 1; }));
        EXPECT_THAT(mail.events, Not(testing::Contains(testing::StartsWith("error"))));
    };
    for (const std::string& text : cases)
        send([&](SendMail& mail) { mail.setFROM_Address(text); });
    for (const std::string& text : cases)
        send([&](SendMail& mail) { mail.setListcc({text + "|Name"}); });
    send([](SendMail& mail) { mail.setFROM_Address(""); });

    const std::vector<std::string>& transcripts = server.Transcripts();
    ASSERT_EQ(transcripts.size(), 2 * count + 1);
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(cases[i]);
        EXPECT_THAT(transcripts[i], HasSubstr("\r\nMAIL FROM:<" + cases[i] + ">\r\nRCPT TO:<rcpt@example.org>\r\nDATA"));
        EXPECT_THAT(transcripts[count + i], HasSubstr("\r\nRCPT TO:<rcpt@example.org>\r\nRCPT TO:<" + cases[i] + ">\r\nDATA"));
    }
    EXPECT_THAT(transcripts.back(), HasSubstr("\r\nMAIL FROM:<>\r\nRCPT TO:<rcpt@example.org>\r\n"));
}

TEST(EnvelopeTest, AMailboxInUtf8GoesOnlyToAServerThatOffersSmtpUtf8)
{
    const std::string utf8 = "j\xC3\xB6rg@b\xC3\xBC" "cher.example";
    const struct {
        const char* what;
        std::vector<std::string> extensions; // none: EHLO is an unknown command, HELO follows
        bool taken;
    } cases[] = {
        {"offered", {"8BITMIME", "SMTPUTF8"}, true},
        {"not offered", {"8BITMIME"}, false},
        {"EHLO unknown", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedSmtpServer server(SmtpScript{.extensions = c.extensions});
        RecordingSendMail mail;
        Address(mail, server.Port());
        mail.setListBcc({utf8 + "|J\xC3\xB6rg"});
        mail.setAction(TMailAction::Send_Mail);
        ASSERT_TRUE(testsupport::RunUntil([&] { return mail.done == 1; }));
        const std::string& wire = server.Transcript();
        // A send in ASCII alone would say HELO; this one must learn what the server offers.
        EXPECT_TRUE(wire.starts_with("EHLO ")) << wire;
        if (c.taken) {
            EXPECT_THAT(wire, HasSubstr("\r\nMAIL FROM:<sender@example.org> SMTPUTF8\r\nRCPT TO:<rcpt@example.org>\r\n"
                                        "RCPT TO:<" + utf8 + ">\r\nDATA\r\n"));
            EXPECT_THAT(mail.events, Not(testing::Contains(testing::StartsWith("error"))));
        } else {
            EXPECT_THAT(wire, Not(HasSubstr("MAIL FROM")));
            EXPECT_THAT(wire, Not(HasSubstr("RCPT TO")));
            EXPECT_TRUE(wire.ends_with("QUIT\r\n")) << wire;
            const std::vector<std::string> tail(mail.events.end() - 2, mail.events.end());
            EXPECT_THAT(tail, ElementsAre("error 18 The server does not offer SMTPUTF8, which the mailbox " + utf8 +
                                              " needs",
                                          "done"));
        }
    }
}

TEST(EnvelopeTest, AListChangedDuringTheSendChangesNothingOfIt)
{
    // The application changes the lists once the first recipient has gone, long after the
    // send took them: the envelope and the header are those the send began with.
    ScriptedSmtpServer server;
    RecordingSendMail mail;
    Address(mail, server.Port());
    mail.setListcc({"second@example.org"});
    const auto record = mail.OnMailInfo;
    mail.OnMailInfo = [&](platform::component::TComponent* sender, SendMailInfo info, const std::string& text) {
        record(sender, info, text);
        if (info == Info_Recipient && text == "rcpt@example.org") {
            mail.setListcc({"x@example.org> NOTIFY=SUCCESS"});
            mail.setListBcc({"late@example.org"});
        }
    };
    mail.setAction(TMailAction::Send_Mail);
    ASSERT_TRUE(testsupport::RunUntil([&] { return mail.done == 1; }));
    const std::string& wire = server.Transcript();
    EXPECT_THAT(wire, HasSubstr("RCPT TO:<rcpt@example.org>\r\nRCPT TO:<second@example.org>\r\nDATA\r\n"));
    EXPECT_THAT(wire, HasSubstr("\r\ncc: second@example.org\r\n"));
    EXPECT_THAT(wire, Not(HasSubstr("NOTIFY")));
    EXPECT_THAT(wire, Not(HasSubstr("late@")));
    EXPECT_THAT(mail.events, Not(testing::Contains(testing::StartsWith("error"))));
    EXPECT_THAT(mail.events, testing::Contains("info 4 "));
}

TEST(EnvelopeTest, AServerThatAnswersQuitAndKeepsTheLineOpenDoesNotHoldTheSend)
{
    ScriptedSmtpServer server(SmtpScript{.holdAfterQuit = true});
    RecordingSendMail mail;
    Address(mail, server.Port());
    // The guard of a real send, far beyond the watchdog of RunUntil.
    mail.setTimeoutReply(300);
    mail.setAction(TMailAction::Send_Mail);
    ASSERT_TRUE(testsupport::RunUntil([&] { return mail.done == 1; }));
    const std::vector<std::string> tail(mail.events.end() - 4, mail.events.end());
    EXPECT_THAT(tail, ElementsAre("info 4 ", "info 1 221 bye", "info 3 ", "done"));
    // The server saw the client close: its session ended well before its minute.
    EXPECT_TRUE(server.Transcript().ends_with("QUIT\r\n"));
}

} // namespace
} // namespace mail
