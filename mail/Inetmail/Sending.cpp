// The three ways every writer of a message hands text to the socket.
#include "mail/Inetmail/SendMail.h"

#include "platform/ansi/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace mail {
namespace {

constexpr std::size_t kMaxLine = OutgoingLines::kMostLine;

} // namespace

void SendMail::SendLine(std::string_view text, bool oneLine)
{
    std::size_t count = std::min(text.size(), kMaxLine);
    // A cut leaves no part of a UTF-8 character behind.
    if (count < text.size() && platform::ansi::IsUtf8(text))
        while (count > 0 && (static_cast<unsigned char>(text[count]) & 0xC0) == 0x80)
            --count;
    if (Stopped())
        return;
    if (Current.inData && !OnMailInfo) {
        // No one is shown the line: it goes straight into the gathered lines.
        AppendDataLine(text.data(), count, oneLine);
        return;
    }
    // The line is built where its event's text is kept: one buffer for every line, unless a
    // handler is running, whose text must stay as it was; then on the stack, so that a send
    // started from inside a pump has its own.
    char stack[kMaxLine + 2];
    const bool shared = OnMailInfo && !Session.HandlerActive();
    if (shared)
        LineEventText.resize(count + 2);
    char* line = shared ? LineEventText.data() : stack;
    // One line on the wire, whatever the text holds: no property can add a command or a header.
    if (oneLine)
        std::memcpy(line, text.data(), count);
    else if (CopyLine(text.data(), count, line))
        std::replace_if(line, line + count, [](char c) { return c == '\r' || c == '\n'; }, ' ');
    line[count] = '\r';
    line[count + 1] = '\n';
    if (shared)
        RaiseInfo(Info_Sending, LineEventText);
    else if (OnMailInfo)
        RaiseInfo(Info_Sending, std::string(line, count + 2));
    // In the message data the line, without its CR LF, joins the gathered lines.
    if (Current.inData)
        AppendDataLine(line, count, true);
    else
        Transmit(line, count + 2);
}

void SendMail::SendString(const std::string& text)
{
    if (Stopped())
        return;
    RaiseInfo(Info_Sending, text);
    Transmit(text.data(), text.size());
}

void SendMail::SendBuffer(const char* bytes, std::int32_t count)
{
    if (Stopped() || count < 0)
        return;
    if (OnMailInfo)
        RaiseInfo(Info_Sending, std::string(bytes, static_cast<std::size_t>(count)));
    Transmit(bytes, static_cast<std::size_t>(count));
}

void SendMail::Transmit(const char* bytes, std::size_t count, bool gathered)
{
    RaiseLineEvents();
    std::vector<char> filtered;
    if (gathered) {
        // Lines of the message data, in their wire form already.
    } else {
        FlushBatch();
        if (Current.inData) {
            Transparency.Filter(bytes, count, filtered);
            bytes = filtered.data();
            count = filtered.size();
        }
    }
    // Gathered lines go out without a pump first: the pumps between them have run already.
    Session.Send(bytes, count, !gathered);
}

void SendMail::SendEnvelopeLine(const std::string& line)
{
    if (Stopped())
        return;
    const std::string wire = line + "\r\n";
    RaiseInfo(Info_Sending, wire);
    Transmit(wire.data(), wire.size());
}

void SendMail::SendSecretLine(std::string_view command, std::string secret, const std::string& shown)
{
    const platform::secrets::WipeOnExit wipeSecret(secret);
    if (Stopped())
        return;
    RaiseInfo(Info_Sending, shown + "\r\n");
    std::string wire;
    const platform::secrets::WipeOnExit wipeWire(wire);
    // At its full size from the start, so that no shorter copy of it is left behind.
    wire.reserve(command.size() + secret.size() + 2);
    wire.append(command).append(secret).append("\r\n");
    Transmit(wire.data(), wire.size());
}

} // namespace mail
