#include "bench/LoopbackSink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <vector>

LoopbackSink::LoopbackSink(bool slow)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0
        || ::listen(listener_, 1) < 0
        || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) < 0)
        throw std::runtime_error("no listening socket on 127.0.0.1");
    port_ = ntohs(address.sin_port);

    reader_ = std::thread([this, slow] {
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0)
            return;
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
    // A benchmark that never connected would leave accept waiting: ending reception wakes it.
    ::shutdown(listener_, SHUT_RDWR);
    reader_.join();
    ::close(listener_);
}

int LoopbackSink::ConnectPlainly() const
{
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (descriptor >= 0 && ::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return descriptor;
    if (descriptor >= 0)
        ::close(descriptor);
    return -1;
}

bool LoopbackSink::WriteAll(int descriptor, const std::string& data)
{
    for (std::size_t done = 0; done < data.size();) {
        const ssize_t wrote = ::send(descriptor, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (wrote <= 0)
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}
