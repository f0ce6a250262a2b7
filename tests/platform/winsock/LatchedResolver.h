#pragma once

#include "platform/winsock/Resolver.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace winsocktest {

// A resolver whose look-ups wait until the test opens the latch, so that a look-up can be
// caught while it is still pending; then each gives the same answer. Installed for the life
// of the object, which opens the latch and puts the previous resolver back when it goes.
class LatchedResolver {
public:
    explicit LatchedResolver(platform::winsock::HostAnswer answer);
    ~LatchedResolver();
    LatchedResolver(const LatchedResolver&) = delete;
    LatchedResolver& operator=(const LatchedResolver&) = delete;

    void Open();
    // Waits, without running the event loop, until `count` look-ups have given their answer.
    bool WaitUntilAnswered(int count, std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        int answered = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    platform::winsock::Resolver previous_;
};

} // namespace winsocktest
