#include "tests/support/ScriptedSmtpServer.h"

#include <chrono>
#include <string_view>
#include <thread>
#include <utility>

namespace testsupport {
namespace {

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

// Waits for the client to close, a minute at most, reading whatever it still sends.
void WaitForClose(int client)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool closed = false;
    while (!closed && std::chrono::steady_clock::now() < end) {
        ReadAvailable(client, &closed);
        if (!closed)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

ScriptedSmtpServer::ScriptedSmtpServer(SmtpScript script)
    : listener_(8, 0, script.port), script_(std::move(script)), thread_([this] { Serve(); })
{
}

ScriptedSmtpServer::ScriptedSmtpServer(std::string mailFromReply)
    : ScriptedSmtpServer(SmtpScript{.mailFromReply = std::move(mailFromReply)})
{
}

ScriptedSmtpServer::~ScriptedSmtpServer()
{
    Join();
}

void ScriptedSmtpServer::Join()
{
    if (thread_.joinable())
        thread_.join();
}

const std::string& ScriptedSmtpServer::Transcript()
{
    static const std::string none;
    Join();
    return transcripts_.empty() ? none : transcripts_.front();
}

const std::vector<std::string>& ScriptedSmtpServer::Transcripts()
{
    Join();
    return transcripts_;
}

void ScriptedSmtpServer::Serve()
{
    for (const SmtpScript::Opening opening : script_.sessions) {
        const int client = listener_.Accept();
        if (client < 0)
            return;
        transcripts_.emplace_back();
        ServeSession(client, opening, transcripts_.back());
    }
}

void ScriptedSmtpServer::ServeSession(int client, SmtpScript::Opening opening, std::string& transcript)
{
    using Opening = SmtpScript::Opening;
    switch (opening) {
    case Opening::Close:
        CloseDescriptor(client);
        return;
    case Opening::Reset:
        CloseWithReset(client);
        return;
    case Opening::Silent: {
        // Until the client closes, or the read's own limit runs out.
        ReadToEnd(client);
        CloseDescriptor(client);
        return;
    }
    case Opening::Trickle: {
        // Bounded all the same, so that a client that never gives up cannot hang the test.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end && WriteAll(client, "220-still starting" + script_.lineEnd)) {
            std::this_thread::sleep_for(script_.trickleInterval);
            bool closed = false;
            ReadAvailable(client, &closed);
            if (closed)
                break;
        }
        CloseDescriptor(client);
        return;
    }
    case Opening::Greet:
        break;
    }
    const std::string& end = script_.lineEnd;
    std::size_t recipients = 0;
    bool open = WriteAll(client, script_.greeting + end);
    while (open) {
        std::string line;
        if (!ReadUntil(client, "\r\n", line))
            break;
        transcript += line;
        std::string reply = "500 unknown command";
        if (line.starts_with("HELO ")) {
            reply = "250 hello";
        } else if (line.starts_with("EHLO ") && !script_.extensions.empty()) {
            reply = "250-hello";
            for (const std::string& extension : script_.extensions)
                reply += end + (&extension == &script_.extensions.back() ? "250 " : "250-") + extension;
        } else if (line.starts_with("MAIL FROM:")) {
            reply = script_.mailFromReply;
        } else if (line.starts_with("RCPT TO:")) {
            const auto& given = script_.recipientReplies;
            reply = recipients < given.size() ? given[recipients] : "250 recipient ok";
            ++recipients;
        } else if (line == "DATA\r\n" && !script_.dataReply.starts_with("354")) {
            reply = script_.dataReply;
        } else if (line == "DATA\r\n") {
            std::string data = "\r\n";
            open = WriteAll(client, script_.dataReply + end) && ReadUntil(client, "\r\n.\r\n", data);
            transcript += data.substr(2);
            reply = script_.messageReply;
            if (open && script_.closeAfterMessage) {
                WriteAll(client, reply + end);
                break;
            }
        } else if (line == "QUIT\r\n") {
            WriteAll(client, script_.quitReply + end);
            if (script_.holdAfterQuit)
                WaitForClose(client);
            break;
        }
        open = open && WriteAll(client, reply + end);
    }
    CloseDescriptor(client);
}

} // namespace testsupport
