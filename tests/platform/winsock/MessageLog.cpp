#include "tests/platform/winsock/MessageLog.h"

#include "platform/messages/HiddenWindow.h"
#include "platform/winsock/Api.h"

#include <ostream>

namespace winsocktest {

namespace msg = platform::messages;

void PrintTo(const SocketEvent& event, std::ostream* out)
{
    namespace ws = platform::winsock;
    const char* name = "FD_?";
    switch (event.event) {
    case ws::kFD_READ: name = "FD_READ"; break;
    case ws::kFD_WRITE: name = "FD_WRITE"; break;
    case ws::kFD_CONNECT: name = "FD_CONNECT"; break;
    case ws::kFD_CLOSE: name = "FD_CLOSE"; break;
    }
    *out << name << "(" << event.error << ")";
}

MessageLog::MessageLog() : window_(msg::AllocateHWnd([this](msg::Message& message) { messages_.push_back(message); }))
{
}

MessageLog::~MessageLog()
{
    msg::DeallocateHWnd(window_);
}

std::vector<SocketEvent> MessageLog::EventsOf(msg::WPARAM socket, msg::UINT message) const
{
    std::vector<SocketEvent> events;
    for (const msg::Message& entry : messages_)
        if (entry.Msg == message && entry.WParam == socket)
            events.push_back({msg::LoWord(entry.LParam), msg::HiWord(entry.LParam)});
    return events;
}

} // namespace winsocktest
