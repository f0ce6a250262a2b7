// The three ways every writer of a message hands text to the socket.
#include "mail/Inetmail/SendMail.h"

#include "platform/messages/MessageQueue.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace mail {
namespace {

constexpr std::size_t kMaxLine = 253;

} // namespace

void SendMail::SendLine(std::string_view text)
{
    // The buffer is borrowed, so that a send started from inside a pump gets one of its own.
    std::string line = std::exchange(LineBuffer, {});
    line.assign(text.substr(0, kMaxLine));
    // One line on the wire, whatever the text holds: no property can add a command or a header.
    std::ranges::replace_if(line, [](char c) { return c == '\r' || c == '\n'; }, ' ');
    line.append("\r\n");
    SendString(line);
    LineBuffer = std::move(line);
}

void SendMail::SendString(const std::string& text)
{
    if (Cancelled)
        return;
    RaiseInfo(Info_Sending, text);
    Transmit(text.data(), text.size());
}

void SendMail::SendBuffer(const char* bytes, std::int32_t count)
{
    if (Cancelled || count < 0)
        return;
    if (OnMailInfo)
        RaiseInfo(Info_Sending, std::string(bytes, static_cast<std::size_t>(count)));
    Transmit(bytes, static_cast<std::size_t>(count));
}

void SendMail::Transmit(const char* bytes, std::size_t count)
{
    std::vector<char> filtered;
    if (InData) {
        filtered = std::exchange(Filtered, {});
        filtered.clear();
        Transparency.Filter(bytes, count, filtered);
        bytes = filtered.data();
        count = filtered.size();
    }
    while (count > 0) {
        platform::messages::ProcessMessages();
        if (Cancelled)
            break;
        const auto chunk = static_cast<std::int32_t>(std::min<std::size_t>(count, std::numeric_limits<std::int32_t>::max()));
        const std::int32_t accepted = Send(bytes, chunk);
        if (CheckSocketError())
            break;
        if (accepted <= 0) {
            // The system's buffer is full: sleep until it drains (or anything else happens)
            // instead of spinning on it.
            platform::messages::WaitMessage();
            continue;
        }
        bytes += accepted;
        count -= static_cast<std::size_t>(accepted);
    }
    if (filtered.capacity() > Filtered.capacity())
        Filtered = std::move(filtered);
}

} // namespace mail
