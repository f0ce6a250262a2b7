#include "tests/mail/SmtpPeer.h"

#include "tests/support/EventLoop.h"

#include <QString>
#include <QSysInfo>

namespace mail {

RecordingSendMail::RecordingSendMail()
{
    OnMailInfo = [this](platform::component::TComponent* sender, SendMailInfo info, const std::string& text) {
        EXPECT_EQ(sender, this);
        if (info == Info_Sending)
            sending.push_back(text);
        else
            events.push_back("info " + std::to_string(info) + " " + text);
    };
    OnMailError = [this](platform::component::TComponent* sender, SendMailError error, const std::string& text) {
        EXPECT_EQ(sender, this);
        events.push_back("error " + std::to_string(error) + " " + text);
    };
    OnDone = [this](platform::component::TComponent* sender) {
        EXPECT_EQ(sender, this);
        events.push_back("done");
        ++done;
    };
}

void SmtpPeerTest::SetUp()
{
    Configure(mail);
}

void SmtpPeerTest::Configure(SendMail& sender) const
{
    sender.setSMTP_Server("127.0.0.1");
    sender.setSMTP_Port(listener.Port());
    sender.setFROM_Address("sender@example.org");
    sender.setTO_Address("rcpt@example.org");
}

void SmtpPeerTest::TearDown()
{
    if (peer >= 0)
        testsupport::CloseDescriptor(peer);
}

void SmtpPeerTest::StartSend()
{
    mail.setAction(TMailAction::Send_Mail);
    // A look-up and the connect notification come through the event loop; the system
    // completes the connection before anyone accepts it.
    ASSERT_TRUE(testsupport::RunUntil([&] { return mail.Connected || mail.done > 0; }));
    peer = listener.Accept();
    ASSERT_GE(peer, 0) << "the client never connected";
}

void SmtpPeerTest::Reply(const std::string& text)
{
    ASSERT_TRUE(testsupport::WriteAll(peer, text));
}

std::string SmtpPeerTest::ClientLine()
{
    for (;;) {
        const std::size_t end = wire_.find("\r\n");
        if (end != std::string::npos) {
            std::string line = wire_.substr(0, end);
            wire_.erase(0, end + 2);
            return line;
        }
        if (closed_)
            return "<closed>";
        if (!testsupport::RunUntil([&] { return testsupport::HasDataWaiting(peer); }))
            return "<silent>";
        wire_ += testsupport::ReadAvailable(peer, &closed_);
    }
}

std::string SmtpPeerTest::ClientData()
{
    for (;;) {
        const std::size_t end = wire_.find("\r\n.\r\n");
        if (end != std::string::npos) {
            std::string data = wire_.substr(0, end + 5);
            wire_.erase(0, end + 5);
            return data;
        }
        if (closed_)
            return wire_ + "<closed>";
        if (!testsupport::RunUntil([&] { return testsupport::HasDataWaiting(peer); }))
            return wire_ + "<silent>";
        wire_ += testsupport::ReadAvailable(peer, &closed_);
    }
}

std::string SmtpPeerTest::ReachMailFrom()
{
    StartSend();
    Reply("220 peer ready\r\n");
    EXPECT_EQ(ClientLine(), HeloLine());
    Reply("250 hello\r\n");
    return ClientLine();
}

std::vector<std::string> SmtpPeerTest::RunToData()
{
    std::vector<std::string> announced;
    EXPECT_EQ(ReachMailFrom().rfind("MAIL FROM:<", 0), 0u);
    Reply("250 sender ok\r\n");
    for (;;) {
        const std::string line = ClientLine();
        if (line == "DATA")
            return announced;
        if (line.rfind("RCPT TO:<", 0) != 0) {
            ADD_FAILURE() << "expected RCPT TO or DATA, got " << line;
            return announced;
        }
        announced.push_back(line.substr(9, line.size() - 10));
        Reply("250 recipient ok\r\n");
    }
}

std::string SmtpPeerTest::SendAndTakeMessage()
{
    Reply("354 go ahead\r\n");
    std::string data = ClientData();
    Reply("250 queued\r\n");
    EXPECT_EQ(ClientLine(), "QUIT");
    Reply("221 bye\r\n");
    testsupport::CloseDescriptor(peer);
    peer = -1;
    EXPECT_TRUE(WaitForDone());
    return data;
}

bool SmtpPeerTest::WaitForDone(int count)
{
    return testsupport::RunUntil([&] { return mail.done >= count; });
}

bool SmtpPeerTest::ClientClosed()
{
    for (;;) {
        if (closed_)
            return true;
        if (!testsupport::RunUntil([&] { return testsupport::HasDataWaiting(peer); }))
            return false;
        wire_ += testsupport::ReadAvailable(peer, &closed_);
    }
}

std::vector<std::string> SmtpPeerTest::InfoTexts(SendMailInfo info) const
{
    std::vector<std::string> texts;
    const std::string prefix = "info " + std::to_string(info) + " ";
    for (const std::string& event : mail.events)
        if (event.rfind(prefix, 0) == 0)
            texts.push_back(event.substr(prefix.size()));
    return texts;
}

std::string SmtpPeerTest::LocalHostName()
{
    return QSysInfo::machineHostName().toStdString();
}

std::string SmtpPeerTest::HeloLine()
{
    // Test machines have plain names: one with a dot is taken as a domain.
    const std::string name = LocalHostName();
    return "HELO " + (name.find('.') != std::string::npos ? name : std::string("[127.0.0.1]"));
}

} // namespace mail
