#pragma once

#include "net/velasock/VelaSocket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace net {

// A socket component whose events are written down as "connect 10061", "read", "close 0",
// "timeout", "lookup 0": the name of the event and LastError when it fired.
class RecordingSocket : public TVelaSocket {
public:
    RecordingSocket();
    void LookupDone() override;

    std::vector<std::string> events;
};

class SocketTest : public testing::Test {
protected:
    void SetUp() override;

    // Runs the event loop until `count` events have been recorded; false if they never come.
    bool WaitForEvents(std::size_t count);
    // Opens a socket and starts connecting to 127.0.0.1:port.
    void ConnectTo(std::uint16_t port);

    RecordingSocket socket;
};

} // namespace net
