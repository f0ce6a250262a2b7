#include "bench/LoopbackSink.h"

#include <sys/socket.h>

#include <chrono>
#include <vector>

LoopbackSink::LoopbackSink(bool slow) : listener_(1)
{
    reader_ = std::thread([this, slow] {
        const int connection = listener_.Accept();
        std::vector<char> buffer(slow ? 4096 : 1 << 20);
        for (;;) {
            const ssize_t got = ::recv(connection, buffer.data(), buffer.size(), 0);
            if (got <= 0)
                break;
            bytes_ += static_cast<std::uint64_t>(got);
            if (slow)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        testsupport::CloseDescriptor(connection);
    });
}

LoopbackSink::~LoopbackSink()
{
    reader_.join();
}
