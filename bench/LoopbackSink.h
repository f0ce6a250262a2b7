#pragma once

#include "tests/support/Loopback.h"

#include <atomic>
#include <cstdint>
#include <thread>

// A peer on 127.0.0.1 that takes one connection and reads everything it is sent, on a thread
// of its own: as fast as it can, or, when slow, a few kilobytes at a time with pauses.
class LoopbackSink {
public:
    explicit LoopbackSink(bool slow = false);
    ~LoopbackSink();
    LoopbackSink(const LoopbackSink&) = delete;
    LoopbackSink& operator=(const LoopbackSink&) = delete;

    std::uint16_t Port() const { return listener_.Port(); }
    std::uint64_t BytesRead() const { return bytes_.load(); }

private:
    testsupport::LoopbackListener listener_;
    std::atomic<std::uint64_t> bytes_{0};
    std::thread reader_;
};
