// Messages that a strict real server must accept and a real reader must read as they were
// meant: mailsend sends each to Debian's Postfix (its 8-bit, header and envelope checks on),
// and Python's email package reads what Postfix, or Dovecot for it, delivered.
#include "tests/e2e/MailPeers.h"
#include "tests/e2e/PostfixServer.h"
#include "tests/support/TempDir.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using e2e::Bytes;
using e2e::Mailboxes;
using e2e::PostfixServer;
using e2e::Strings;
using testsupport::WriteFile;

struct Attachment {
    // As the file is named on disk, in UTF-8.
    std::string name;
    std::string content;
};

struct Message {
    std::string label;
    // mailsend's options besides the server, the sender and the body; texts in UTF-8.
    std::vector<std::string> options;
    // The body file's lines, each to end with CR LF; none gives no body.
    std::vector<std::string> body;
    std::vector<Attachment> attachments;

    // What the reader must find, names in UTF-8.
    std::vector<std::string> from;
    std::vector<std::string> to;
    std::vector<std::string> cc;
    std::string subject;
    std::vector<std::string> replyTo;
    std::string bodyCharset;
    // Every mailbox the message must reach, the first the one whose copy is read.
    std::vector<std::string> recipients;
};

std::string Repeat(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

std::string WithLineFeeds(std::string text)
{
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;)
        text.erase(at, 1);
    return text;
}

std::string At(const std::string& local)
{
    return local + "@example.org";
}

const std::string kSender = "sender";

std::vector<Message> Messages()
{
    const std::string longSubject = Repeat("\xC3\xA4", 300);
    // As long as a name can be and still be one encoded word: a longer one is split into
    // several, which RFC 2047 (section 6.2) readers join and Python 3.11 shows with a space at
    // each join.
    const std::string longName = "J\xC3\xB6rg " + std::string(36, 'w');
    return {
        {"names with specials",
         {"--from-name", "Smith, John", "--to", At("a1"), "--to-name", "a@b", "--list-to", At("a2") + "|\"quoted\"",
          "--cc", At("a3") + "|Eve <x>", "--cc", At("a4") + "|back\\slash (and) more.", "--subject",
          "Specials: \"quoted\", <angles> & (comments)", "--header", "Reply-To: J\xC3\xB6rg <" + At("a-reply") + ">"},
         {"Plain text."},
         {},
         {"Smith, John <" + At(kSender) + ">"},
         {"a@b <" + At("a1") + ">", "\"quoted\" <" + At("a2") + ">"},
         {"Eve <x> <" + At("a3") + ">", "back\\slash (and) more. <" + At("a4") + ">"},
         "Specials: \"quoted\", <angles> & (comments)",
         {"J\xC3\xB6rg <" + At("a-reply") + ">"},
         "us-ascii",
         {"a1", "a2", "a3", "a4"}},
        {"8-bit names",
         {"--from-name", "Bj\xC3\xB6rn \xC3\x85str\xC3\xB6m", "--to", At("b1"), "--to-name", "J\xC3\xBCrgen M\xC3\xBCller",
          "--list-to", At("b2") + "|Zo\xC3\xAB", "--cc", At("b3") + "|\xC3\x84rger, \xC3\x96l & \xC3\x9C" "bel <x>",
          "--subject", "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln \xE2\x80\x93 5 \xE2\x82\xAC"},
         // The body file as a Windows editor saves it.
         {"Gr\xFC\xDF" "e aus K\xF6ln"},
         {},
         {"Bj\xC3\xB6rn \xC3\x85str\xC3\xB6m <" + At(kSender) + ">"},
         {"J\xC3\xBCrgen M\xC3\xBCller <" + At("b1") + ">", "Zo\xC3\xAB <" + At("b2") + ">"},
         {"\xC3\x84rger, \xC3\x96l & \xC3\x9C" "bel <x> <" + At("b3") + ">"},
         "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln \xE2\x80\x93 5 \xE2\x82\xAC",
         {},
         "iso-8859-1",
         {"b1", "b2", "b3"}},
        {"long 8-bit subject and names",
         {"--from-name", longName, "--to", At("c1"), "--to-name", longName, "--subject", longSubject},
         {"Short."},
         {},
         {longName + " <" + At(kSender) + ">"},
         {longName + " <" + At("c1") + ">"},
         {},
         longSubject,
         {},
         "us-ascii",
         {"c1"}},
        {"long lines",
         {"--to", At("d1"), "--subject", "Long lines"},
         // The body file as a Linux editor saves it: UTF-8, with lines far past 998 octets.
         {"Short line.", std::string(2000, 'x'), Repeat("Gr\xC3\xBC\xC3\x9F" "e ", 300), ".", "Ende"},
         {},
         {" <" + At(kSender) + ">"},
         {" <" + At("d1") + ">"},
         {},
         "Long lines",
         {},
         "utf-8",
         {"d1"}},
        {"odd attachment names",
         {"--to", At("e1"), "--subject", "Attachments"},
         {"See the files."},
         {{"Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC.txt", "euro"},
          {"say \"hi\".txt", "quoted"},
          {Repeat("\xC3\xB6", 100) + ".bin", std::string(3000, '\x01')},
          {"plain.txt", "plain"}},
         {" <" + At(kSender) + ">"},
         {" <" + At("e1") + ">"},
         {},
         "Attachments",
         {},
         "us-ascii",
         {"e1"}},
        {"several recipients",
         {"--to", At("f1"), "--to-name", "First One", "--list-to", At("f2"), "--list-to", At("f3") + "|Third, Person",
          "--cc", At("f4"), "--cc", At("f5") + "|F\xC3\xBCnf", "--cc", At("f6"), "--bcc", At("f7"), "--subject",
          "Several recipients"},
         {"To all."},
         {},
         {" <" + At(kSender) + ">"},
         {"First One <" + At("f1") + ">", " <" + At("f2") + ">", "Third, Person <" + At("f3") + ">"},
         {" <" + At("f4") + ">", "F\xC3\xBCnf <" + At("f5") + ">", " <" + At("f6") + ">"},
         "Several recipients",
         {},
         "us-ascii",
         {"f1", "f2", "f3", "f4", "f5", "f6", "f7"}},
    };
}

class PostfixDeliveryTest : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string why = PostfixServer::WhyItCannotRun();
        if (!why.empty())
            GTEST_SKIP() << why;
    }

    testsupport::TempDir folder_;
};

TEST_F(PostfixDeliveryTest, EveryMessageIsAcceptedDeliveredAndReadAsGiven)
{
    const std::vector<Message> messages = Messages();
    std::vector<std::string> mailboxes = {kSender};
    for (const Message& message : messages)
        mailboxes.insert(mailboxes.end(), message.recipients.begin(), message.recipients.end());
    // Postfix's own users must pass through the test's folder to reach the instance's.
    std::filesystem::permissions(folder_.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                                     std::filesystem::perms::others_exec);
    PostfixServer postfix;
    ASSERT_EQ(postfix.Start(folder_ / "postfix", mailboxes), "");

    for (std::size_t i = 0; i < messages.size(); ++i) {
        const Message& message = messages[i];
        SCOPED_TRACE(message.label);
        const std::string files = folder_ / ("message-" + std::to_string(i));
        std::filesystem::create_directories(files);
        std::vector<std::string> arguments = {"--server", "127.0.0.1", "--port", std::to_string(PostfixServer::kPort),
                                              "--from", At(kSender)};
        arguments.insert(arguments.end(), message.options.begin(), message.options.end());
        std::string body;
        for (const std::string& line : message.body)
            body += line + "\r\n";
        WriteFile(files + "/body.txt", body);
        arguments.insert(arguments.end(), {"--body", files + "/body.txt"});
        for (const Attachment& attachment : message.attachments) {
            WriteFile(files + "/" + attachment.name, attachment.content);
            arguments.insert(arguments.end(), {"--attach", files + "/" + attachment.name});
        }

        const e2e::Finished send = e2e::RunToEnd(MAILSEND_PROGRAM, arguments);
        ASSERT_EQ(send.status, 0) << send.err << send.out.substr(0, 4000) << postfix.Log();
        EXPECT_EQ(send.out.find("\nerror "), std::string::npos) << send.out.substr(0, 4000);

        std::vector<std::pair<std::string, std::size_t>> counts;
        for (const std::string& local : message.recipients)
            counts.emplace_back(local, 1);
        ASSERT_TRUE(postfix.WaitForDelivery(counts)) << postfix.Log();
        for (const std::string& local : message.recipients)
            EXPECT_EQ(postfix.Delivered(local).size(), 1u) << local;

        std::string error;
        const QJsonObject read = e2e::ParseMessage(postfix.Delivered(message.recipients.front()).front(), error);
        ASSERT_EQ(error, "");
        EXPECT_EQ(Strings(read["defects"]), std::vector<std::string>{});
        EXPECT_EQ(Mailboxes(read["from"]), message.from);
        EXPECT_EQ(Mailboxes(read["to"]), message.to);
        EXPECT_EQ(Mailboxes(read["cc"]), message.cc);
        EXPECT_EQ(Mailboxes(read["reply_to_addresses"]), message.replyTo);
        EXPECT_EQ(read["bcc_headers"].toInt(), 0);
        EXPECT_EQ(read["subject"].toString().toStdString(), message.subject);
        EXPECT_EQ(read["body_charset"].toString().toStdString(), message.bodyCharset);
        // Postfix keeps the Maildir file with LF line ends: the plain body comes back so, the
        // encoded one with the CR LF it encodes. The writer's empty line after it is the body's
        // own in a single part, and the next delimiter's in a multipart message.
        const std::string emptyLine = message.attachments.empty() ? "\n" : "";
        EXPECT_EQ(WithLineFeeds(Bytes(read["body_hex"])), WithLineFeeds(body + emptyLine));

        const QJsonArray attachments = read["attachments"].toArray();
        ASSERT_EQ(attachments.size(), static_cast<qsizetype>(message.attachments.size()));
        for (std::size_t a = 0; a < message.attachments.size(); ++a) {
            const QJsonObject part = attachments[static_cast<qsizetype>(a)].toObject();
            EXPECT_EQ(part["filename"].toString().toStdString(), message.attachments[a].name);
            EXPECT_EQ(Bytes(part["data_hex"]), message.attachments[a].content) << message.attachments[a].name;
        }
    }
    // Nothing came back to the sender: no message bounced.
    EXPECT_EQ(postfix.Delivered(kSender).size(), 0u) << postfix.Log();
}

// A name and a subject in one script, each as the user typed it.
struct Typed {
    std::string label;
    std::string name;
    std::string subject;
};

std::vector<Typed> TypedTexts()
{
    return {
        {"Greek", "Ελένη Παπαδοπούλου", "Καλημέρα από την Αθήνα"},
        {"Cyrillic", "Александра Константинопольская", "Привет из Санкт-Петербурга"},
        {"CJK", "山田太郎", "東京都千代田区丸の内一丁目からのお知らせ"},
        {"Arabic", "محمد الأنصاري", "مرحبا من القاهرة"},
        {"emoji with joiners", "👩‍👩‍👧‍👦 Family", "We are 👩‍👩‍👧‍👦👨‍👩‍👧 and 🇩🇪🇬🇷 🏳️‍🌈"},
        {"German", "Jürgen Groß-Müller", "Grüße aus Köln – Straße ÄÖÜ äöü ß"},
        {"long", "Ελένη Παπαδοπούλου-Κωνσταντινοπούλου Αλεξάνδρα Σταυροπούλου",
         Repeat("Съешь же ещё этих мягких французских булок, да выпей чаю. ", 4) +
             Repeat("東京都千代田区丸の内一丁目", 5)},
        {"look-alike", "=?utf-8?q?not?=", "=?utf-8?q?not?= and =?iso-8859-1?b?Zm9v?= as typed"},
    };
}

// The header's field, its lines joined.
std::string Field(const std::string& messageFile, const std::string& name)
{
    std::ifstream file(messageFile, std::ios::binary);
    std::string field;
    bool in = false;
    for (std::string line; std::getline(file, line) && !line.empty() && line != "\r";) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with(' ') || line.starts_with('\t'))
            field += in ? line : "";
        else if ((in = line.starts_with(name + ":")))
            field = line;
    }
    return field;
}

// Python's email before 3.13 keeps the white space between two encoded words of a display name
// as a space (CPython issue gh-128110), where RFC 2047 (section 6.2) drops it; true when this
// Python does.
bool ReaderKeepsSpaceBetweenEncodedWordsOfAName()
{
    const e2e::Finished run = e2e::RunToEnd(
        e2e::kPython, {"-c", "import email, email.policy; m = email.message_from_string("
                             "'From: =?utf-8?q?a?= =?utf-8?q?b?= <a@b.org>\\n\\n', policy=email.policy.default); "
                             "print(m['From'].addresses[0].display_name)"});
    return run.out != "ab\n";
}

TEST_F(PostfixDeliveryTest, NamesAndSubjectsInEveryScriptReadAsTyped)
{
    const std::vector<Typed> texts = TypedTexts();
    std::vector<std::string> mailboxes = {kSender};
    for (std::size_t i = 0; i < texts.size(); ++i)
        mailboxes.insert(mailboxes.end(), {"to" + std::to_string(i), "cc" + std::to_string(i)});
    std::filesystem::permissions(folder_.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                                     std::filesystem::perms::others_exec);
    PostfixServer postfix;
    ASSERT_EQ(postfix.Start(folder_ / "postfix", mailboxes, PostfixServer::Delivery::Dovecot), "");
    const bool spaceBetweenWords = ReaderKeepsSpaceBetweenEncodedWordsOfAName();
    WriteFile(folder_ / "body.txt", "Hello.\r\n");

    for (std::size_t i = 0; i < texts.size(); ++i) {
        const Typed& typed = texts[i];
        SCOPED_TRACE(typed.label);
        const std::string to = "to" + std::to_string(i);
        const std::string cc = "cc" + std::to_string(i);
        const e2e::Finished send = e2e::RunToEnd(
            MAILSEND_PROGRAM,
            {"--server", "127.0.0.1", "--port", std::to_string(PostfixServer::kPort), "--from", At(kSender),
             "--from-name", typed.name, "--to", At(to), "--to-name", typed.name, "--cc", At(cc) + "|" + typed.name,
             "--subject", typed.subject, "--body", folder_ / "body.txt", "--quiet"});
        ASSERT_EQ(send.status, 0) << send.err << send.out << postfix.Log();
        ASSERT_TRUE(postfix.WaitForDelivery({{to, 1}, {cc, 1}})) << postfix.Log();

        const std::string file = postfix.Delivered(to).front();
        std::string error;
        const QJsonObject read = e2e::ParseMessage(file, error);
        ASSERT_EQ(error, "");
        EXPECT_EQ(Strings(read["defects"]), std::vector<std::string>{});
        const std::string from = typed.name + " <" + At(kSender) + ">";
        const QJsonObject legacy = read["legacy"].toObject();
        EXPECT_EQ(legacy["subject"].toString().toStdString(), typed.subject);
        EXPECT_EQ(Mailboxes(legacy["from"]), std::vector<std::string>{from});
        EXPECT_EQ(Mailboxes(legacy["to"]), std::vector<std::string>{typed.name + " <" + At(to) + ">"});
        EXPECT_EQ(Mailboxes(legacy["cc"]), std::vector<std::string>{typed.name + " <" + At(cc) + ">"});
        EXPECT_EQ(read["subject"].toString().toStdString(), typed.subject);

        const std::string fromField = Field(file, "From");
        static const std::regex wordStart(R"(=\?[^?]+\?[BQ]\?)");
        const auto words =
            std::distance(std::sregex_iterator(fromField.begin(), fromField.end(), wordStart), std::sregex_iterator());
        if (spaceBetweenWords && words > 1) {
            // That reader shows a space too many where the name's words meet; the legacy
            // decoder above has it right.
            std::cout << typed.label << ": this Python shows a name of several encoded words with a space too many\n";
            continue;
        }
        EXPECT_EQ(Mailboxes(read["from"]), std::vector<std::string>{from}) << fromField;
        EXPECT_EQ(Mailboxes(read["to"]), std::vector<std::string>{typed.name + " <" + At(to) + ">"});
        EXPECT_EQ(Mailboxes(read["cc"]), std::vector<std::string>{typed.name + " <" + At(cc) + ">"});
    }
    EXPECT_EQ(postfix.Delivered(kSender).size(), 0u) << postfix.Log();
    EXPECT_NE(postfix.Log().find("relay=dovecot"), std::string::npos) << "Dovecot delivered nothing:\n" << postfix.Log();
}

} // namespace
