#pragma once

#include "platform/messages/MessageTypes.h"

#include <iosfwd>
#include <vector>

namespace winsocktest {

// One notification of WSAAsyncSelect as its message's lParam carries it.
struct SocketEvent {
    long event; // FD_READ, FD_WRITE, FD_CONNECT or FD_CLOSE
    int error;

    bool operator==(const SocketEvent&) const = default;
};
void PrintTo(const SocketEvent& event, std::ostream* out);

// A hidden window that writes down every message it receives, in the order of arrival.
class MessageLog {
public:
    MessageLog();
    ~MessageLog();
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    platform::messages::HWND Window() const { return window_; }
    const std::vector<platform::messages::Message>& Messages() const { return messages_; }
    // The notifications for one socket (its handle in wParam) under one message number.
    std::vector<SocketEvent> EventsOf(platform::messages::WPARAM socket, platform::messages::UINT message) const;

private:
    platform::messages::HWND window_ = 0;
    std::vector<platform::messages::Message> messages_;
};

} // namespace winsocktest
