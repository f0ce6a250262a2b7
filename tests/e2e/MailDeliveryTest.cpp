// A whole send, judged by programs that no one here wrote: mailsend delivers a message to a
// real SMTP server (Python's aiosmtpd, on 127.0.0.1), and Python's email package decodes what
// the server stored.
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

using testsupport::PathExists;
using testsupport::ReadFile;
using testsupport::WriteFile;

constexpr const char* kPython = "/usr/bin/python3";
constexpr int kWaitMilliseconds = 60000;

std::string Script(const char* name)
{
    return std::string(GORVANE_E2E_SCRIPTS) + "/" + name;
}

QStringList ToArguments(const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    return list;
}

struct Finished {
    int status = -1;
    std::string out;
    std::string err;
};

Finished RunToEnd(const std::string& program, const std::vector<std::string>& arguments)
{
    QProcess process;
    process.start(QString::fromStdString(program), ToArguments(arguments));
    Finished result;
    if (!process.waitForStarted() || !process.waitForFinished(kWaitMilliseconds)) {
        process.kill();
        process.waitForFinished();
        result.err = program + " did not run to its end";
        return result;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        result.status = process.exitCode();
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

std::string RandomBytes(std::size_t count)
{
    std::mt19937 generator(20240229);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(byte(generator));
    return bytes;
}

std::vector<std::string> Strings(const QJsonValue& value)
{
    std::vector<std::string> strings;
    for (const QJsonValue& item : value.toArray())
        strings.push_back(item.toString().toStdString());
    return strings;
}

// "name <address>" for each entry of a list of {"name", "address"}; names in UTF-8.
std::vector<std::string> Mailboxes(const QJsonValue& value)
{
    std::vector<std::string> mailboxes;
    for (const QJsonValue& item : value.toArray()) {
        QJsonObject entry = item.toObject();
        mailboxes.push_back(entry["name"].toString().toStdString() + " <" +
                            entry["address"].toString().toStdString() + ">");
    }
    return mailboxes;
}

std::string Bytes(const QJsonValue& hex)
{
    return QByteArray::fromHex(hex.toString().toLatin1()).toStdString();
}

class MailDeliveryTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(store_);
        sink_.start(kPython, ToArguments({Script("smtp_sink.py"), store_}));
        ASSERT_TRUE(sink_.waitForStarted()) << "cannot start " << kPython;
        while (!sink_.canReadLine() && sink_.waitForReadyRead(kWaitMilliseconds)) {
        }
        bool isNumber = false;
        port_ = QString::fromLatin1(sink_.readLine()).trimmed().toUShort(&isNumber);
        ASSERT_TRUE(isNumber && port_ != 0) << "the SMTP server did not start: "
                                           << sink_.readAllStandardError().toStdString();
    }

    void TearDown() override
    {
        if (sink_.state() == QProcess::NotRunning)
            return;
        sink_.kill();
        sink_.waitForFinished();
    }

    testsupport::TempDir folder_;
    const std::string store_ = folder_ / "store";
    QProcess sink_;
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

    Finished parse = RunToEnd(kPython, {Script("parse_message.py"), stored});
    ASSERT_EQ(parse.status, 0) << parse.err;
    QJsonParseError error{};
    QJsonObject message = QJsonDocument::fromJson(QByteArray::fromStdString(parse.out), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << parse.out;
    const std::string head = raw.substr(0, raw.find("\r\n\r\n"));

    EXPECT_EQ(Strings(message["defects"]), std::vector<std::string>{}) << head;
    EXPECT_EQ(Mailboxes(message["from"]),
              std::vector<std::string>{"Bj\xC3\xB6rn \xC3\x85str\xC3\xB6m <absender@example.org>"}) << head;
    EXPECT_EQ(Mailboxes(message["to"]), (std::vector<std::string>{"J\xC3\xBCrgen M\xC3\xBCller <empfaenger@example.org>",
                                                                  "Zo\xC3\xAB <zweite@example.org>"})) << head;
    EXPECT_EQ(Mailboxes(message["cc"]), std::vector<std::string>{" <kopie@example.org>"}) << head;
    EXPECT_EQ(message["bcc_headers"].toInt(), 0);
    // The subject's header line ends in two spaces of padding, which decoding keeps.
    EXPECT_EQ(message["subject"].toString().trimmed().toStdString(), "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln") << head;
    EXPECT_TRUE(message["date_parses"].toBool()) << message["date"].toString().toStdString();
    const std::string messageId = message["message_id"].toString().toStdString();
    EXPECT_TRUE(messageId.starts_with("<") && messageId.ends_with(">") && messageId.find('@') != std::string::npos)
        << messageId;

    EXPECT_EQ(message["content_type"].toString().toStdString(), "multipart/mixed");
    // Compared after the transfer decoding: the text goes out quoted-printable.
    EXPECT_EQ(Bytes(message["body_hex"]), bodyText) << head;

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
