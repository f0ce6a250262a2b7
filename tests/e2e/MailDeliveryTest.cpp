// A whole send, judged by programs that no one here wrote: mailsend delivers a message to a
// real SMTP server (Python's aiosmtpd, on 127.0.0.1), and Python's email package decodes what
// the server stored.
#include "tests/e2e/MailPeers.h"
#include "tests/support/TempDir.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using e2e::Bytes;
using e2e::Finished;
using e2e::Mailboxes;
using e2e::RunToEnd;
using e2e::Strings;
using testsupport::PathExists;
using testsupport::ReadFile;
using testsupport::WriteFile;

std::string RandomBytes(std::size_t count)
{
    std::mt19937 generator(20240229);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(byte(generator));
    return bytes;
}

class MailDeliveryTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(store_);
        const std::string error = sink_.Start(store_);
        ASSERT_EQ(error, "");
        port_ = sink_.Port();
    }

    testsupport::TempDir folder_;
    const std::string store_ = folder_ / "store";
    e2e::SmtpSink sink_;
    std::uint16_t port_ = 0;
};

TEST_F(MailDeliveryTest, EightBitMessageWithAttachmentsArrivesIntact)
{
    // Windows-1252, as the body file is read byte for byte: letters above 127, a line that is a
    // single full stop (which the dialogue must double on the wire), a tab, the euro sign, an
    // empty line and a line long enough to be broken.
    const std::vector<std::string> bodyLines = {
        "Gr\xFC\xDF" "e aus K\xF6ln,",
        ".",
        "..zwei Punkte, ein Tab\tund 5 \x80",
        "",
        std::string(30, '-') + " \xE4\xF6\xFC\xC4\xD6\xDC\xDF " + std::string(120, '.'),
        ".",
        "Ende",
    };
    std::string bodyFile;
    std::string bodyText;
    for (const std::string& line : bodyLines) {
        bodyFile += line + "\r\n";
        bodyText += line + "\r\n";
    }
    WriteFile(folder_ / "body.txt", bodyFile);
    const std::string random = RandomBytes(100000);
    WriteFile(folder_ / "leer.dat", "");
    WriteFile(folder_ / "zufall.bin", random);

    // The command line speaks UTF-8, as a terminal does.
    Finished send = RunToEnd(MAILSEND_PROGRAM,
                             {"--server", "127.0.0.1", "--port", std::to_string(port_),
                              "--from", "absender@example.org", "--from-name", "Bj\xC3\xB6rn \xC3\x85str\xC3\xB6m",
                              "--to", "empfaenger@example.org", "--to-name", "J\xC3\xBCrgen M\xC3\xBCller",
                              "--list-to", "zweite@example.org|Zo\xC3\xAB", "--cc", "kopie@example.org",
                              "--bcc", "blind@example.org",
                              "--subject", "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln",
                              "--body", folder_ / "body.txt",
                              "--attach", folder_ / "leer.dat", "--attach", folder_ / "zufall.bin"});
    const std::string events = send.out.substr(0, 6000);
    ASSERT_EQ(send.status, 0) << send.err << events;
    EXPECT_EQ(send.out.find("\nerror "), std::string::npos) << events;
    EXPECT_TRUE(send.out.ends_with("\ndone\n")) << events;

    const std::string stored = store_ + "/message-1.eml";
    ASSERT_TRUE(PathExists(store_ + "/message-1.json")) << "the server kept no message";
    const std::string raw = ReadFile(stored);

    QJsonObject envelope = QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(store_ + "/message-1.json"))).object();
    EXPECT_EQ(envelope["mail_from"].toString().toStdString(), "absender@example.org");
    std::vector<std::string> recipients = Strings(envelope["rcpt_tos"]);
    std::sort(recipients.begin(), recipients.end());
    EXPECT_EQ(recipients, (std::vector<std::string>{"blind@example.org", "empfaenger@example.org",
                                                    "kopie@example.org", "zweite@example.org"}));
    // Some encoded body lines begin with a full stop, so the dialogue's doubling of it is in play.
    EXPECT_NE(raw.find("\r\n."), std::string::npos);
    // A blind copy is announced to the server and nowhere in the message.
    EXPECT_EQ(raw.find("blind@example.org"), std::string::npos);

    std::string parseError;
    const QJsonObject message = e2e::ParseMessage(stored, parseError);
    ASSERT_EQ(parseError, "");
    const std::string head = raw.substr(0, raw.find("\r\n\r\n"));

    EXPECT_EQ(Strings(message["defects"]), std::vector<std::string>{}) << head;
    EXPECT_EQ(Mailboxes(message["from"]),
              std::vector<std::string>{"Bj\xC3\xB6rn \xC3\x85str\xC3\xB6m <absender@example.org>"}) << head;
    EXPECT_EQ(Mailboxes(message["to"]), (std::vector<std::string>{"J\xC3\xBCrgen M\xC3\xBCller <empfaenger@example.org>",
                                                                  "Zo\xC3\xAB <zweite@example.org>"})) << head;
    EXPECT_EQ(Mailboxes(message["cc"]), std::vector<std::string>{" <kopie@example.org>"}) << head;
    EXPECT_EQ(message["bcc_headers"].toInt(), 0);
    EXPECT_EQ(message["subject"].toString().toStdString(), "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln") << head;
    EXPECT_TRUE(message["date_parses"].toBool()) << message["date"].toString().toStdString();
    const std::string messageId = message["message_id"].toString().toStdString();
    EXPECT_TRUE(messageId.starts_with("<") && messageId.ends_with(">") && messageId.find('@') != std::string::npos)
        << messageId;

    EXPECT_EQ(message["content_type"].toString().toStdString(), "multipart/mixed");
    // Compared after the transfer decoding: the text goes out quoted-printable with its line
    // breaks as line breaks, which the reader gives back as line feeds.
    std::string bodyWithLineFeeds = bodyText;
    for (std::size_t at; (at = bodyWithLineFeeds.find("\r\n")) != std::string::npos;)
        bodyWithLineFeeds.erase(at, 1);
    EXPECT_EQ(Bytes(message["body_hex"]), bodyWithLineFeeds) << head;

    QJsonArray attachments = message["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 2) << head;
    EXPECT_EQ(attachments[0].toObject()["filename"].toString().toStdString(), "leer.dat");
    EXPECT_EQ(Bytes(attachments[0].toObject()["data_hex"]), "");
    EXPECT_EQ(attachments[1].toObject()["filename"].toString().toStdString(), "zufall.bin");
    EXPECT_EQ(attachments[1].toObject()["content_type"].toString().toStdString(), "application/octet-stream");
    const std::string decoded = Bytes(attachments[1].toObject()["data_hex"]);
    EXPECT_EQ(decoded.size(), random.size());
    EXPECT_TRUE(decoded == random) << "the attachment's bytes differ";
}

} // namespace
