#pragma once

#include <cstdint>
#include <string>

// Peers on 127.0.0.1 for socket tests, written with the host's own calls. The tests run in a
// private network namespace, so nothing here can reach another machine.
namespace testsupport {

class LoopbackListener {
public:
    // Listens on 127.0.0.1, on a free port unless one is given (a fixed one only in a test's own
    // network namespace). A small receive buffer makes a peer that does not read fill up soon.
    explicit LoopbackListener(int backlog = 8, int receiveBuffer = 0, std::uint16_t port = 0);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    std::uint16_t Port() const { return port_; }
    // The next connection, waiting at most a few seconds; -1 when none came.
    int Accept();

private:
    int descriptor_ = -1;
    std::uint16_t port_ = 0;
};

// A port of 127.0.0.1 that is bound but not listening: a connect to it is refused.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    std::uint16_t Port() const { return port_; }

private:
    int descriptor_ = -1;
    std::uint16_t port_ = 0;
};

// A plain blocking connection to 127.0.0.1:port; -1 on failure.
int ConnectLoopback(std::uint16_t port);

// Writes all of it; false on failure.
bool WriteAll(int descriptor, const std::string& data);
// Reads until `count` bytes came, the peer closed or a few seconds passed.
std::string ReadSome(int descriptor, std::size_t count);
// Reads until the peer closes (or a few seconds pass without data).
std::string ReadToEnd(int descriptor);
// Reads what is waiting, without waiting for more; `closed` is set when the peer has closed.
std::string ReadAvailable(int descriptor, bool* closed = nullptr);
// True when bytes wait to be read (or the peer has closed), without waiting for any.
bool HasDataWaiting(int descriptor);
// Closes with a reset instead of an orderly close.
void CloseWithReset(int descriptor);
// Ends this side's sending (an orderly FIN) and goes on receiving.
void ShutdownWriting(int descriptor);
void CloseDescriptor(int descriptor);

} // namespace testsupport
