#include "bench/LoopbackSink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

sockaddr_in Loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

LoopbackSink::LoopbackSink(bool slow)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 || ::listen(listener_, 1) < 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    reader_ = std::thread([this, slow] {
        const int connection = ::accept(listener_, nullptr, nullptr);
        std::vector<char> buffer(slow ? 4096 : 1 << 20);
        for (;;) {
            const ssize_t got = ::recv(connection, buffer.data(), buffer.size(), 0);
            if (got <= 0)
                break;
            bytes_ += static_cast<std::uint64_t>(got);
            if (slow)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ::close(connection);
    });
}

LoopbackSink::~LoopbackSink()
{
    reader_.join();
    ::close(listener_);
}

int ConnectToSink(std::uint16_t port)
{
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(port);
    if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0)
        throw std::runtime_error("cannot connect to the sink");
    return descriptor;
}

void SendAll(int descriptor, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(descriptor, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            throw std::runtime_error("send to the sink failed");
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
}

void CloseConnection(int descriptor)
{
    ::close(descriptor);
}
