#pragma once

#include "mail/Inetmail/SendMail.h"
#include "tests/support/Loopback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mail {

// A mail sender whose events are written down: "info 9 a@example.org", "error 13 ...",
// "done". What Info_Sending carries is kept apart, in `sending`.
class RecordingSendMail : public SendMail {
public:
    RecordingSendMail();

    using SendMail::Cancelled;
    using SendMail::PendingText;
    using SendMail::ProcessReply;

    std::vector<std::string> events;
    std::vector<std::string> sending;
    int done = 0;
};

// The server's end of a send, played by the test between turns of the event loop: the test
// writes each reply and reads the client's lines, so a dialogue reads as a transcript.
class SmtpPeerTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The server, sender and recipient that every send of these tests starts from.
    void Configure(SendMail& sender) const;
    // Writes Send_Mail and takes the connection that follows.
    void StartSend();
    // Starts a send, greets and answers HELO; returns the client's next line, its MAIL FROM.
    std::string ReachMailFrom();
    void Reply(const std::string& text);
    // The client's next line without its CR LF; "<closed>" when the client closed instead and
    // "<silent>" when nothing came.
    std::string ClientLine();
    // Everything the client sends up to and including the CR LF "." CR LF that ends the data.
    std::string ClientData();
    // Greeting, HELO, MAIL FROM, one RCPT TO per recipient and DATA, every reply positive;
    // returns the mailboxes announced.
    std::vector<std::string> RunToData();
    // The whole message as the wire carries it, for a send that RunToData has brought to DATA.
    std::string SendAndTakeMessage();
    bool WaitForDone(int count = 1);
    // Waits for the client's end to close; false if it stays open.
    bool ClientClosed();

    // The texts of every recorded event with this code, in order.
    std::vector<std::string> InfoTexts(SendMailInfo info) const;

    static std::string LocalHostName();
    // "HELO " and what the client names itself with on this machine, talking to 127.0.0.1.
    static std::string HeloLine();

    testsupport::LoopbackListener listener{8};
    RecordingSendMail mail;
    int peer = -1;

private:
    std::string wire_;
    bool closed_ = false;
};

} // namespace mail
