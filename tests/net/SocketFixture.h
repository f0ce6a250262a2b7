#pragma once

#include "net/velasock/VelaSocket.h"
#include "tests/support/Loopback.h"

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
    // Connects to the listener and waits for the connection's notifications; answers the
    // peer's end of it.
    int ConnectToPeer(testsupport::LoopbackListener& listener);

    RecordingSocket socket;
};

} // namespace net
