#pragma once

#include <chrono>
#include <cstddef>
#include <future>
#include <string>

namespace winsocktest {

// The far end of a loopback connection, driven with the host's own calls. Closed when the
// object goes, unless the test closed or reset it before.
class PeerSocket {
public:
    PeerSocket() = default;
    explicit PeerSocket(int descriptor) : descriptor_(descriptor) {}
    ~PeerSocket();
    PeerSocket(PeerSocket&& other) noexcept;
    PeerSocket& operator=(PeerSocket&& other) noexcept;

    bool IsOpen() const { return descriptor_ >= 0; }
    bool Write(const std::string& data);
    // Waits a few seconds at most for `count` bytes; fewer when they did not come.
    std::string Read(std::size_t count);
    bool HasDataWaiting() const;
    void Close();
    void Reset();

    struct Ending {
        std::string data;
        bool closed = false; // the other side closed in order after the data
    };
    // Reads everything until the connection ends, on a thread of its own, so that the test
    // can run the event loop meanwhile. The object must outlive the future.
    std::future<Ending> ReadToEndInBackground();
    std::future<std::string> ReadInBackground(std::size_t count);

private:
    int descriptor_ = -1;
};

// True once a read in the background has finished.
template <typename Result>
bool IsReady(const std::future<Result>& read)
{
    return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace winsocktest
