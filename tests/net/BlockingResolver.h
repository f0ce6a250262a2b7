#pragma once

#include "platform/winsock/Resolver.h"

#include <condition_variable>
#include <mutex>

namespace net {

// Puts a resolver in place whose look-ups wait until the test releases them, so a look-up
// can be caught while it is still pending. Restores the previous resolver at the end.
class BlockingResolver {
public:
    explicit BlockingResolver(platform::winsock::HostAnswer answer);
    ~BlockingResolver(); // releases the look-ups still waiting
    BlockingResolver(const BlockingResolver&) = delete;
    BlockingResolver& operator=(const BlockingResolver&) = delete;

    void Release();
    int Started() const;  // look-ups that have begun
    int Finished() const; // look-ups whose answer has been handed back

private:
    struct State {
        mutable std::mutex mutex;
        std::condition_variable released;
        bool open = false;
        int started = 0;
        int finished = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    platform::winsock::Resolver previous_;
};

} // namespace net
