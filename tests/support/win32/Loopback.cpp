// Peers on 127.0.0.1 on Windows, with the system's Winsock 2 (ws2_32), apart from the sockets
// library that a test loads by name. A descriptor here is the socket's handle.
#include "tests/support/Loopback.h"

#include <winsock2.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace testsupport {
namespace {

constexpr int kWaitMilliseconds = 10000;

struct Started {
    Started()
    {
        WSADATA data;
        if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
            throw std::runtime_error("WSAStartup failed");
    }
};

void StartOnce()
{
    static Started started;
}

SOCKET Native(int descriptor)
{
    return static_cast<SOCKET>(static_cast<unsigned>(descriptor));
}

int Descriptor(SOCKET socket)
{
    return socket == INVALID_SOCKET ? -1 : static_cast<int>(socket);
}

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
    StartOnce();
    const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket == INVALID_SOCKET)
        throw std::runtime_error("socket failed");
    if (receiveBuffer > 0)
        ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer), sizeof receiveBuffer);
    sockaddr_in address = Loopback(port);
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("bind to 127.0.0.1:" + std::to_string(port) + " failed");
    int length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return Descriptor(socket);
}

bool WaitReadable(int descriptor, int milliseconds)
{
    WSAPOLLFD entry{Native(descriptor), POLLRDNORM, 0};
    return ::WSAPoll(&entry, 1, milliseconds) > 0;
}

} // namespace

LoopbackListener::LoopbackListener(int backlog, int receiveBuffer, std::uint16_t port) : port_(port)
{
    descriptor_ = BindLoopback(port_, receiveBuffer);
    if (::listen(Native(descriptor_), backlog) != 0)
        throw std::runtime_error("listen failed");
}

LoopbackListener::~LoopbackListener()
{
    ::closesocket(Native(descriptor_));
}

int LoopbackListener::Accept()
{
    if (!WaitReadable(descriptor_, kWaitMilliseconds))
        return -1;
    return Descriptor(::accept(Native(descriptor_), nullptr, nullptr));
}

RefusingPort::RefusingPort()
{
    descriptor_ = BindLoopback(port_, 0);
}

RefusingPort::~RefusingPort()
{
    ::closesocket(Native(descriptor_));
}

int ConnectLoopback(std::uint16_t port)
{
    StartOnce();
    const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(port);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::closesocket(socket);
        return -1;
    }
    return Descriptor(socket);
}

bool WriteAll(int descriptor, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const int written = ::send(Native(descriptor), data.data() + done, static_cast<int>(data.size() - done), 0);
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
        const int got = ::recv(Native(descriptor), buffer, static_cast<int>(std::min(sizeof buffer, count - data.size())), 0);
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
        const int got = ::recv(Native(descriptor), buffer, sizeof buffer, 0);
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
    while (WaitReadable(descriptor, 0)) {
        const int count = ::recv(Native(descriptor), buffer, sizeof buffer, 0);
        if (count > 0) {
            data.append(buffer, static_cast<std::size_t>(count));
            continue;
        }
        if (closed != nullptr)
            *closed = true;
        break;
    }
    return data;
}

bool HasDataWaiting(int descriptor)
{
    return WaitReadable(descriptor, 0);
}

void CloseWithReset(int descriptor)
{
    linger option{1, 0};
    ::setsockopt(Native(descriptor), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&option), sizeof option);
    ::closesocket(Native(descriptor));
}

void ShutdownWriting(int descriptor)
{
    ::shutdown(Native(descriptor), SD_SEND);
}

void CloseDescriptor(int descriptor)
{
    ::closesocket(Native(descriptor));
}

} // namespace testsupport
