// The message as the server receives it after DATA, line by line.
#include "tests/mail/SmtpPeer.h"

#include "platform/messages/HiddenWindow.h"
#include "platform/messages/MessageQueue.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>

#include <regex>

namespace mail {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::Not;

const std::string kBoundary = "==============ghyurgtfy573======___";
const std::string kTextPlain = "Content-Type: text/plain; charset=\"us-ascii\"";
const std::string kTextPlainLatin1 = "Content-Type: text/plain; charset=\"ISO-8859-1\"";
const std::string kQuotedPrintable = "Content-Transfer-Encoding: quoted-printable";

std::vector<std::string> SplitLines(const std::string& data)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = data.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(data.substr(start, end - start));
    if (start < data.size())
        lines.push_back(data.substr(start) + "<no line end>");
    return lines;
}

class MessageLayoutTest : public SmtpPeerTest {
protected:
    // The message's lines, with the Date and Message-ID lines checked here and taken out, so
    // that the tests can state every other line exactly.
    std::vector<std::string> MessageLines()
    {
        RunToData();
        std::vector<std::string> lines = SplitLines(SendAndTakeMessage());
        EXPECT_GE(lines.size(), 3u);
        if (lines.size() < 3)
            return lines;
        EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(Date: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d{1,2} )"
                                                          R"((Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) )"
                                                          R"(\d{4} \d\d:\d\d:\d\d [+-]\d{4})")))
            << lines[1];
        EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(Message-ID: <[0-9a-f.]+@)" + domain + ">")))
            << lines[2];
        lines.erase(lines.begin() + 1, lines.begin() + 3);
        return lines;
    }

    std::string domain = "example\\.org";
    testsupport::TempDir folder;
};

TEST_F(MessageLayoutTest, APlainMessageHasTheFixedHeaderAndNothingElse)
{
    EXPECT_THAT(MessageLines(), ElementsAre("From:  <sender@example.org>", "To: rcpt@example.org",
                                            "Mime-Version: 1.0", kTextPlain, "", "."));
    EXPECT_THAT(InfoTexts(Info_BodySize), testing::IsEmpty());
}

TEST_F(MessageLayoutTest, NamesRecipientsSubjectHeadersAndBodyStandWhereTheyBelong)
{
    mail.setFROM_Name("J\xF6rg Sender");
    mail.setTO_Name("Plain Name");
    mail.setListTo({"b@x.org", "c@x.org|Zo\xEB"});
    mail.setListcc({"d@x.org", "e@x.org|Eve (work)"});
    mail.setListBcc({"hidden@x.org|Hidden"});
    mail.setSubject("Hello world");
    mail.setHeaders({"Reply-To: r@x.org", "X-Flag:yes", "X-Name: Gr\xFC\xDF" "e", ".odd"});
    mail.setMailText({"line one", ".", "..two", ""});
    // One field for each list, a recipient a line; a name with specials is quoted.
    EXPECT_THAT(MessageLines(),
                ElementsAre("From: =?ISO-8859-1?Q?J=F6rg_Sender?= <sender@example.org>",
                            "To: Plain Name <rcpt@example.org>,", " b@x.org,", " =?ISO-8859-1?B?Wm/r?= <c@x.org>",
                            "cc: d@x.org,", " \"Eve (work)\" <e@x.org>", "Subject: Hello world", "Mime-Version: 1.0",
                            kTextPlain, "Reply-To: r@x.org", "X-Flag:yes", "X-Name: =?ISO-8859-1?B?R3L832U=?=",
                            "..odd", "", "line one", "..", "...two", "", "", "."));
    EXPECT_THAT(InfoTexts(Info_Recipient), Contains("hidden@x.org"));
}

// A ready message goes as the send checked it: lines set while the send runs wait for the next.
TEST_F(MessageLayoutTest, AReadyMessageGoesAsItWasCheckedWhenTheSendBegan)
{
    mail.setReadyMessage({"From: a@example.org", "To: rcpt@example.org", "Subject: checked", "", "the text"});
    RunToData();
    mail.setReadyMessage({"Subject: changed", "", "other text"});
    const std::string message = SendAndTakeMessage();
    EXPECT_TRUE(message.starts_with("From: a@example.org\r\nTo: rcpt@example.org\r\nSubject: checked\r\nDate: "))
        << message;
    EXPECT_TRUE(message.ends_with("\r\n\r\nthe text\r\n.\r\n")) << message;
    EXPECT_EQ(message.find("changed"), std::string::npos) << message;
}

TEST_F(MessageLayoutTest, ABodyWithATabGoesQuotedPrintableLineByLine)
{
    // Its lines stay lines; white space that ends one is encoded, and only a line longer than
    // 76 characters breaks softly.
    mail.setMailText({"a\tb ", "caf\xE9", std::string(80, 'x'), "", "end\t"});
    EXPECT_THAT(MessageLines(), ElementsAre("From:  <sender@example.org>", "To: rcpt@example.org",
                                            "Mime-Version: 1.0", kTextPlainLatin1, kQuotedPrintable, "",
                                            "a\tb=20", "caf=E9", std::string(75, 'x') + "=", "xxxxx", "", "end=09",
                                            "", "."));
}

TEST_F(MessageLayoutTest, TheBodyIsLabelledWithTheCharsetOfItsBytes)
{
    const struct {
        TStrings text;
        std::string charset;
        bool quotedPrintable;
    } cases[] = {
        {{"plain", ""}, "us-ascii", false},
        {{"K\xC3\xB6ln"}, "utf-8", true},
        {{"K\xF6ln"}, "ISO-8859-1", true},
        {{"5 \x80"}, "windows-1252", true},
        // A line longer than a server must take goes quoted-printable too, ASCII as it is;
        // 998 octets is the longest line that needs no encoding.
        {{std::string(999, 'x')}, "us-ascii", true},
        {{std::string(998, 'x'), std::string(998, 'y')}, "us-ascii", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.charset + " " + std::to_string(row.text.front().size()));
        mail.setTO_Address("rcpt@example.org");
        mail.setMailText(row.text);
        mail.events.clear();
        mail.done = 0;
        const std::vector<std::string> lines = MessageLines();
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines[3], "Content-Type: text/plain; charset=\"" + row.charset + "\"");
        EXPECT_EQ(lines[4] == kQuotedPrintable, row.quotedPrintable);
        for (const std::string& line : lines)
            EXPECT_LE(line.size(), 998u);
    }
}

TEST_F(MessageLayoutTest, LongEightBitHeadersFoldIntoEncodedWordsOfAtMost75Characters)
{
    std::string subject;
    for (int i = 0; i < 300; ++i)
        subject += "\xC3\xA4";
    mail.setSubject(subject);
    // Long enough that its last word leaves no room on the line for the address after it.
    const std::string longName = "J\xC3\xB6rg " + std::string(105, 'w');
    mail.setTO_Name(longName);
    mail.setListTo({"b@x.org|Zo\xC3\xAB"});
    mail.setHeaders({"Reply-To: " + longName + " <me@example.org>"});
    const std::vector<std::string> lines = MessageLines();

    // Every line that holds an encoded word keeps to 76 characters; no word is longer than 75.
    const std::regex word(R"(=\?utf-8\?Q\?[^?]*\?=)");
    for (const std::string& line : lines) {
        if (std::regex_search(line, word)) {
            EXPECT_LE(line.size(), 76u) << line;
        }
        for (auto it = std::sregex_iterator(line.begin(), line.end(), word); it != std::sregex_iterator(); ++it)
            EXPECT_LE(it->length(), 75) << line;
    }
    // The subject's words follow one another on continuation lines, the last ending the line.
    const auto subjectAt = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("Subject: ");
    });
    ASSERT_NE(subjectAt, lines.end());
    auto end = std::find(subjectAt, lines.end(), "Mime-Version: 1.0");
    // 300 characters: 19 on the first line, 22 on each further one, 17 on the last.
    EXPECT_EQ(end - subjectAt, 14);
    EXPECT_EQ(*(end - 1), " =?utf-8?B?w6TDpMOkw6TDpMOkw6TDpMOkw6TDpMOkw6TDpMOkw6TDpA==?=");
    // The address stands whole, on a line of its own where the name leaves no room for it.
    EXPECT_THAT(lines, Contains(" <rcpt@example.org>,"));
    EXPECT_THAT(lines, Contains(" =?utf-8?Q?Zo=C3=AB?= <b@x.org>"));
    EXPECT_THAT(lines, Contains(" <me@example.org>"));
}

TEST_F(MessageLayoutTest, AttachmentNamesThatAQuotedStringCannotCarryGoOutAsExtendedParameters)
{
    testsupport::WriteFile(folder / "Gr\xC3\xBC\xC3\x9F" "e.txt", "abc");
    testsupport::WriteFile(folder / "say \"hi\".txt", "abc");
    mail.setAttachments({folder / "Gr\xC3\xBC\xC3\x9F" "e.txt",
                         folder / "say \"hi\".txt"});
    const std::vector<std::string> lines = MessageLines();
    EXPECT_THAT(lines, Contains("Content-Type: application/octet-stream; name=\"Gr__e.txt\""));
    EXPECT_THAT(lines, Contains("Content-Disposition: attachment; filename*=utf-8''Gr%C3%BC%C3%9Fe.txt"));
    EXPECT_THAT(lines, Contains("Content-Type: application/octet-stream; name=\"say \\\"hi\\\".txt\""));
    EXPECT_THAT(lines, Contains("Content-Disposition: attachment; filename*=us-ascii''say%20%22hi%22.txt"));
    EXPECT_THAT(InfoTexts(Info_AttachmentFailed), testing::IsEmpty());
}

TEST_F(MessageLayoutTest, BodyProgressIsReportedPerBlockOf2048Bytes)
{
    // 50 lines of 98 characters and CR LF: 5000 bytes.
    mail.setMailText(TStrings(50, std::string(98, 'm')));
    const std::vector<std::string> lines = MessageLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(98, 'm')), 50);
    EXPECT_THAT(InfoTexts(Info_BodySize), ElementsAre("5000"));
    EXPECT_THAT(InfoTexts(Info_BodyProgress), ElementsAre("2048", "4096", "5000"));
    // The body went to the socket in those blocks.
    EXPECT_THAT(mail.sending, Contains(testing::SizeIs(2048)).Times(2));
}

TEST_F(MessageLayoutTest, AttachmentsMakeAMultipartMessageWithOnePartEach)
{
    testsupport::WriteFile(folder / "notes.txt", "abc");
    const std::string missing = folder / "missing.bin";
    mail.setMailText({"hi"});
    mail.setAttachments({missing, folder / "notes.txt"});
    EXPECT_THAT(MessageLines(),
                ElementsAre("From:  <sender@example.org>", "To: rcpt@example.org", "Mime-Version: 1.0",
                            "Content-Type: multipart/mixed; boundary=\"" + kBoundary + "\"", "", "--" + kBoundary,
                            kTextPlain, "", "hi", "", "--" + kBoundary,
                            "Content-Type: application/octet-stream; name=\"notes.txt\"",
                            "Content-Transfer-Encoding: base64",
                            "Content-Disposition: attachment; filename=\"notes.txt\"", "", "YWJj",
                            "--" + kBoundary + "--", "", "."));
    EXPECT_THAT(InfoTexts(Info_AttachmentBegin), ElementsAre(missing, folder / "notes.txt"));
    EXPECT_THAT(InfoTexts(Info_AttachmentFailed), ElementsAre(missing));
    EXPECT_THAT(InfoTexts(Info_AttachmentProgress), ElementsAre("3"));
}

TEST_F(MessageLayoutTest, WithoutBodyTheFirstAttachmentFollowsTheHeader)
{
    testsupport::WriteFile(folder / "empty.dat", "");
    mail.setAttachments({folder / "empty.dat"});
    const std::vector<std::string> lines = MessageLines();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "--" + kBoundary);
    EXPECT_THAT(std::vector(lines.end() - 3, lines.end()), ElementsAre("--" + kBoundary + "--", "", "."));
}

TEST_F(MessageLayoutTest, FeedTextComesBeforeTheBodyExactlyAsGiven)
{
    int calls = 0;
    mail.OnFeedData = [&](platform::component::TComponent*, std::string& data) {
        EXPECT_TRUE(data.empty());
        if (++calls <= 2)
            data = "feed " + std::to_string(calls) + "\r\n";
    };
    mail.setMailText({"body"});
    EXPECT_THAT(MessageLines(), ElementsAre("From:  <sender@example.org>", "To: rcpt@example.org",
                                            "Mime-Version: 1.0", kTextPlain, "", "feed 1", "feed 2", "body", "", "."));
    EXPECT_EQ(calls, 3);
    // Feed text counts on its own, then the body from 0.
    EXPECT_THAT(InfoTexts(Info_BodyProgress), ElementsAre("8", "16", "6"));
}

TEST_F(MessageLayoutTest, ABodyLineIsOneLineOnTheWireWhateverLineEndsItHolds)
{
    // A lenient server could take LF "." CR LF for the end of the data.
    mail.setMailText({"one\ntwo", "three\rfour", "a\n.\r\nb"});
    EXPECT_THAT(MessageLines(), ElementsAre("From:  <sender@example.org>", "To: rcpt@example.org",
                                            "Mime-Version: 1.0", kTextPlain, "", "one", "two", "three", "four", "a",
                                            "..", "b", "", "."));
}

TEST_F(MessageLayoutTest, FeedTextWithoutAFinalLineEndStillEndsTheData)
{
    bool given = false;
    mail.OnFeedData = [&](platform::component::TComponent*, std::string& data) {
        if (!std::exchange(given, true))
            data = "no line end\n.";
    };
    EXPECT_THAT(MessageLines(), ElementsAre("From:  <sender@example.org>", "To: rcpt@example.org",
                                            "Mime-Version: 1.0", kTextPlain, "", "no line end", "..", "."));
}

TEST_F(MessageLayoutTest, HeaderTextsCannotAddHeaderLines)
{
    mail.setSubject("Hi\r\nBcc: someone@x.org");
    mail.setTO_Name("Name\nX-Injected: yes");
    mail.setHeaders({std::string(300, 'h')});
    const std::vector<std::string> lines = MessageLines();
    EXPECT_THAT(lines, Contains("Subject: Hi  Bcc: someone@x.org"));
    EXPECT_THAT(lines, Contains("To: \"Name X-Injected: yes\" <rcpt@example.org>"));
    EXPECT_THAT(lines, Contains(std::string(253, 'h')));
    EXPECT_THAT(lines, Not(Contains(testing::StartsWith("Bcc"))));
}

TEST_F(MessageLayoutTest, TheMessageIdNamesTheLocalHostWhenTheSenderHasNoDomain)
{
    const std::string host = LocalHostName();
    if (!std::regex_match(host, std::regex(R"([A-Za-z0-9-]+(\.[A-Za-z0-9-]+)*)")))
        GTEST_SKIP() << "this machine's name is no plain domain: " << host;
    mail.setFROM_Address("");
    domain = std::regex_replace(host, std::regex(R"(\.)"), R"(\.)");
    MessageLines();
}

TEST_F(MessageLayoutTest, EveryMessageGetsAMessageIdOfItsOwn)
{
    mail.setKeepConnectionOpen(true);
    std::vector<std::string> ids;
    RunToData();
    for (int send = 0; send < 2; ++send) {
        Reply("354 go\r\n");
        const std::vector<std::string> lines = SplitLines(ClientData());
        ASSERT_GE(lines.size(), 3u);
        ids.push_back(lines[2]);
        Reply("250 queued\r\n");
        ASSERT_TRUE(WaitForDone(send + 1));
        if (send == 0) {
            mail.setTO_Address("rcpt@example.org");
            mail.setAction(TMailAction::Send_Mail);
            EXPECT_EQ(ClientLine(), "MAIL FROM:<sender@example.org>");
            Reply("250 ok\r\n");
            EXPECT_EQ(ClientLine(), "RCPT TO:<rcpt@example.org>");
            Reply("250 ok\r\n");
            EXPECT_EQ(ClientLine(), "DATA");
        }
    }
    EXPECT_THAT(ids[0], testing::StartsWith("Message-ID: <"));
    EXPECT_NE(ids[0], ids[1]);
}

TEST_F(MessageLayoutTest, CancellingDuringTheBodySendsNoFurtherBlockAndNoEnd)
{
    // The cancellation arrives as a message, handled while the sender pumps between blocks.
    const platform::messages::HWND canceller = platform::messages::AllocateHWnd(
        [&](platform::messages::Message&) { mail.setAction(TMailAction::Cancel_SendMail); });
    mail.setMailText(TStrings(100, std::string(98, 'm'))); // five blocks
    const auto record = mail.OnMailInfo;
    mail.OnMailInfo = [&](platform::component::TComponent* sender, SendMailInfo info, const std::string& text) {
        record(sender, info, text);
        if (info == Info_BodyProgress && text == "2048")
            platform::messages::PostWindowMessage(canceller, platform::messages::kUserMessage, 0, 0);
    };
    RunToData();
    Reply("354 go\r\n");
    const std::string data = ClientData();
    ASSERT_TRUE(WaitForDone());
    platform::messages::DeallocateHWnd(canceller);
    EXPECT_THAT(data, testing::EndsWith("<closed>"));
    EXPECT_THAT(data, Not(testing::HasSubstr("\r\n.\r\n")));
    // The first block went out whole; the next one never started.
    const std::size_t body = data.find("\r\n\r\n") + 4;
    EXPECT_EQ(data.size() - std::string("<closed>").size() - body, 2048u);
    EXPECT_THAT(mail.events, Not(Contains(testing::StartsWith("error"))));
    EXPECT_EQ(mail.events.back(), "done");
    EXPECT_THAT(mail.sending, Not(Contains(".\r\n")));
}

TEST_F(MessageLayoutTest, AServerClosingDuringTheBodyEndsTheSendOnceAndStopsTheWriter)
{
    // Far more than the socket buffers hold, so the writer is still at work when the close comes.
    mail.setMailText(TStrings(40000, std::string(98, 'm')));
    const auto record = mail.OnMailInfo;
    mail.OnMailInfo = [&](platform::component::TComponent* sender, SendMailInfo info, const std::string& text) {
        record(sender, info, text);
        if (info == Info_BodyProgress && text == "2048")
            testsupport::ShutdownWriting(peer);
    };
    RunToData();
    Reply("354 go\r\n");
    ASSERT_TRUE(WaitForDone());
    // A second end would come straight after the first, from a write on the closed socket.
    testsupport::RunFor(std::chrono::milliseconds(200));
    EXPECT_EQ(mail.done, 1);
    const std::vector<std::string> tail(mail.events.end() - 3, mail.events.end());
    EXPECT_THAT(tail, ElementsAre("info 3 ", "error 17 Prematurely Disconnected", "done"));
    EXPECT_THAT(mail.events, Not(Contains(testing::StartsWith("error 4"))));
    EXPECT_THAT(mail.sending, Not(Contains(".\r\n")));
}

TEST_F(MessageLayoutTest, AFinishedSendTakesOutTheRecipientItAdded)
{
    mail.setTO_Address("first@example.org");
    mail.setListTo({"other@example.org"});
    RunToData();
    SendAndTakeMessage();
    EXPECT_THAT(mail.ListTo(), ElementsAre("other@example.org"));

    mail.setTO_Address("second@example.org");
    mail.events.clear();
    mail.done = 0;
    EXPECT_THAT(RunToData(), ElementsAre("second@example.org", "other@example.org"));
    const std::vector<std::string> lines = SplitLines(SendAndTakeMessage());
    EXPECT_THAT(lines, Contains("To: second@example.org,"));
    EXPECT_THAT(lines, Not(Contains(testing::HasSubstr("first@example.org"))));
}

TEST_F(MessageLayoutTest, AFinishedSendGivesBackAPrimaryRecipientTakenFromAList)
{
    mail.setTO_Address("");
    mail.setListTo({"a@example.org|Ay", "b@example.org"});
    EXPECT_THAT(RunToData(), ElementsAre("a@example.org", "b@example.org"));
    SendAndTakeMessage();
    EXPECT_EQ(mail.TO_Address(), "");
    EXPECT_EQ(mail.TO_Name(), "");

    mail.done = 0;
    EXPECT_THAT(RunToData(), ElementsAre("a@example.org", "b@example.org"));
    SendAndTakeMessage();
}

} // namespace
} // namespace mail
