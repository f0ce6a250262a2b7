#include "tests/support/Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace testsupport {
namespace {

constexpr int kWaitMilliseconds = 10000;

sockaddr_in Loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int BindLoopback(std::uint16_t& port, int receiveBuffer)
{
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        throw std::runtime_error("socket failed");
    if (receiveBuffer > 0)
        ::setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    const int reuse = 1;
    ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address = Loopback(port);
    if (::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0)
        throw std::runtime_error("bind to 127.0.0.1:" + std::to_string(port) + " failed");
    socklen_t length = sizeof address;
    ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return descriptor;
}

bool WaitReadable(int descriptor, int milliseconds)
{
    pollfd entry{descriptor, POLLIN, 0};
    return ::poll(&entry, 1, milliseconds) > 0;
}

} // namespace

LoopbackListener::LoopbackListener(int backlog, int receiveBuffer, std::uint16_t port) : port_(port)
{
    descriptor_ = BindLoopback(port_, receiveBuffer);
    if (::listen(descriptor_, backlog) < 0)
        throw std::runtime_error("listen failed");
}

LoopbackListener::~LoopbackListener()
{
    ::close(descriptor_);
}

int LoopbackListener::Accept()
{
    if (!WaitReadable(descriptor_, kWaitMilliseconds))
        return -1;
    return ::accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC);
}

RefusingPort::RefusingPort()
{
    descriptor_ = BindLoopback(port_, 0);
}

RefusingPort::~RefusingPort()
{
    ::close(descriptor_);
}

int ConnectLoopback(std::uint16_t port)
{
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(port);
    if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

bool WriteAll(int descriptor, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t written = ::send(descriptor, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

std::string ReadSome(int descriptor, std::size_t count)
{
    std::string data;
    char buffer[65536];
    while (data.size() < count && WaitReadable(descriptor, kWaitMilliseconds)) {
        const ssize_t got = ::recv(descriptor, buffer, std::min(sizeof buffer, count - data.size()), 0);
        if (got <= 0)
            break;
        data.append(buffer, static_cast<std::size_t>(got));
    }
    return data;
}

std::string ReadToEnd(int descriptor)
{
    std::string data;
    char buffer[65536];
    while (WaitReadable(descriptor, kWaitMilliseconds)) {
        const ssize_t got = ::recv(descriptor, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        data.append(buffer, static_cast<std::size_t>(got));
    }
    return data;
}

std::string ReadAvailable(int descriptor, bool* closed)
{
    std::string data;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::recv(descriptor, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count > 0) {
            data.append(buffer, static_cast<std::size_t>(count));
            continue;
        }
        if (count == 0 && closed != nullptr)
            *closed = true;
        if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && closed != nullptr)
            *closed = true;
        return data;
    }
}

bool HasDataWaiting(int descriptor)
{
    return WaitReadable(descriptor, 0);
}

void CloseWithReset(int descriptor)
{
    linger option{1, 0};
    ::setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &option, sizeof option);
    ::close(descriptor);
}

void ShutdownWriting(int descriptor)
{
    ::shutdown(descriptor, SHUT_WR);
}

void CloseDescriptor(int descriptor)
{
    ::close(descriptor);
}

} // namespace testsupport
