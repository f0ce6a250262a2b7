#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

// A peer on 127.0.0.1 that takes one connection and reads everything it is sent, on a thread
// of its own: as fast as it can, or, when slow, a few kilobytes at a time with pauses.
class LoopbackSink {
public:
    explicit LoopbackSink(bool slow = false);
    ~LoopbackSink();
    LoopbackSink(const LoopbackSink&) = delete;
    LoopbackSink& operator=(const LoopbackSink&) = delete;

    std::uint16_t Port() const { return port_; }
    std::uint64_t BytesRead() const { return bytes_.load(); }

    // A plain blocking connection to the sink, for measuring the host's own calls against the
    // component; -1 on failure. WriteAll sends all of it, false on failure.
    int ConnectPlainly() const;
    static bool WriteAll(int descriptor, const std::string& data);

private:
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<std::uint64_t> bytes_{0};
    std::thread reader_;
};
