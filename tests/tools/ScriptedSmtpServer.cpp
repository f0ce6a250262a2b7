#include "tests/tools/ScriptedSmtpServer.h"

#include <string_view>
#include <utility>

namespace toolstest {
namespace {

using testsupport::ReadSome;
using testsupport::WriteAll;

// Reads byte by byte until the text read ends with `end`; false when the client closed or fell
// silent first. A byte at a time keeps the reader simple, and the messages here are small.
bool ReadUntil(int client, std::string_view end, std::string& text)
{
    while (!text.ends_with(end)) {
        std::string byte = ReadSome(client, 1);
        if (byte.empty())
            return false;
        text += byte;
    }
    return true;
}

} // namespace

ScriptedSmtpServer::ScriptedSmtpServer(std::string mailFromReply)
    : mailFromReply_(std::move(mailFromReply)), thread_([this] { Serve(); })
{
}

ScriptedSmtpServer::~ScriptedSmtpServer()
{
    if (thread_.joinable())
        thread_.join();
}

const std::string& ScriptedSmtpServer::Transcript()
{
    if (thread_.joinable())
        thread_.join();
    return transcript_;
}

void ScriptedSmtpServer::Serve()
{
    int client = listener_.Accept();
    if (client < 0)
        return;
    bool open = WriteAll(client, "220 peer ready\r\n");
    while (open) {
        std::string line;
        if (!ReadUntil(client, "\r\n", line))
            break;
        transcript_ += line;
        std::string reply = "500 unknown command\r\n";
        if (line.starts_with("HELO ")) {
            reply = "250 hello\r\n";
        } else if (line.starts_with("MAIL FROM:")) {
            reply = mailFromReply_ + "\r\n";
        } else if (line.starts_with("RCPT TO:")) {
            reply = "250 recipient ok\r\n";
        } else if (line == "DATA\r\n") {
            std::string data = "\r\n";
            open = WriteAll(client, "354 go ahead\r\n") && ReadUntil(client, "\r\n.\r\n", data);
            transcript_ += data.substr(2);
            reply = "250 queued\r\n";
        } else if (line == "QUIT\r\n") {
            WriteAll(client, "221 bye\r\n");
            break;
        }
        open = open && WriteAll(client, reply);
    }
    testsupport::CloseDescriptor(client);
}

} // namespace toolstest
