// The plain loop: poll() over a wake descriptor and the watched descriptors, with the next
// timer's due time as its timeout. It needs nothing but the system.
#include "platform/messages/Delivery.h"
#include "platform/system/Clock.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace platform::messages {
namespace {

class PlainLoop final : public EventDriver {
public:
    // Out of descriptors, the loop has no wake descriptor: it then comes round by itself
    // every few milliseconds, so a post from another thread is late but never lost.
    PlainLoop() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

    void Wake() override
    {
        if (wake_ < 0)
            return;
        const std::uint64_t one = 1;
        // A full counter is a wake already waiting; nothing else can fail here.
        [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
    }

    void Poll() override { Turn(0); }

    void Wait() override
    {
        int timeout = -1;
        if (const auto due = delivery::NextTimerDue()) {
            const std::int64_t left = *due - system::MonotonicMilliseconds();
            timeout = left <= 0 ? 0 : static_cast<int>(left < kLongestSleep ? left : kLongestSleep);
        }
        if (wake_ < 0 && (timeout < 0 || timeout > kSleepWithoutWake))
            timeout = kSleepWithoutWake;
        Turn(timeout);
    }

    // Both are read afresh at every turn.
    void TimersChanged() override {}
    // A watch dropped for a closed descriptor is tried again once the watches change (it is
    // enabled anew, or its descriptor set up again), as a toolkit's notifier is.
    void WatchesChanged() override { closed_.clear(); }

private:
    // Timeouts beyond an int's milliseconds sleep in steps.
    static constexpr std::int64_t kLongestSleep = 24 * 3600 * 1000;
    static constexpr int kSleepWithoutWake = 10; // milliseconds

    void Turn(int timeout)
    {
        std::vector<delivery::WatchedDescriptor> watches = delivery::Watches();
        std::erase_if(watches, [this](const delivery::WatchedDescriptor& watch) {
            return !watch.enabled || std::ranges::find(closed_, watch.id) != closed_.end();
        });
        std::vector<pollfd> polled;
        polled.reserve(watches.size() + 1);
        // poll() passes over a negative descriptor.
        polled.push_back({wake_, POLLIN, 0});
        for (const auto& watch : watches)
            polled.push_back({watch.descriptor,
                              static_cast<short>(watch.kind == DescriptorWatch::Kind::Readable ? POLLIN : POLLOUT), 0});

        // A signal may cut the sleep short; the loop comes round again, which is all a caller
        // of Wait expects.
        const int ready = ::poll(polled.data(), polled.size(), timeout);
        // Short of memory, or watching more descriptors than the process may have open: the
        // loop sleeps a little and goes on, so timers and posts still arrive.
        if (ready < 0 && errno != EINTR && timeout != 0)
            std::this_thread::sleep_for(
                std::chrono::milliseconds(timeout < 0 || timeout > kSleepWithoutWake ? kSleepWithoutWake : timeout));
        if (ready > 0) {
            // Hang-ups and errors call as readiness does, so the callback finds them out. A
            // descriptor closed under its watch is no readiness: that watch is left out from
            // now on instead of waking the loop at every turn.
            for (std::size_t i = 0; i < watches.size(); ++i) {
                if ((polled[i + 1].revents & POLLNVAL) != 0)
                    closed_.push_back(watches[i].id);
                else if (polled[i + 1].revents != 0)
                    delivery::RunWatch(watches[i].id);
            }
        }
        delivery::FireDueTimers();
        // What is queued is delivered by the caller (ProcessMessages, RunMessageLoop), as
        // WaitMessage only waits for it.
        std::uint64_t count = 0;
        if (wake_ >= 0) {
            [[maybe_unused]] const ssize_t drained = ::read(wake_, &count, sizeof count);
        }
        delivery::ClearWake();
    }

    int wake_;
    std::vector<int> closed_; // the watches whose descriptor poll() found closed
};

} // namespace

namespace delivery {

EventDriver& DefaultDriver()
{
    // Never destroyed: a resolver thread may still wake it while the process ends.
    static PlainLoop* loop = new PlainLoop;
    return *loop;
}

} // namespace delivery
} // namespace platform::messages
