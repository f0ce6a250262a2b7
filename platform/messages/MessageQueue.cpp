#include "platform/messages/MessageQueue.h"

#include "platform/messages/Delivery.h"

#include "platform/system/Clock.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace platform::messages {
namespace {

// How often ProcessMessages lets the window system's own events in. A long send pumps once
// per line; asking the system every time would cost more than the line itself.
constexpr std::int64_t kWindowSystemInterval = 5; // milliseconds
// MessagesDue reads the clock at one call in this many: a line of a send takes well under a
// microsecond, so the window system waits a few microseconds longer at most.
constexpr unsigned kCallsPerClockRead = 16;

struct Queue {
    std::mutex mutex;
    std::deque<PostedMessage> items;
    std::set<std::pair<HWND, std::uintptr_t>> waitingTicks;
    bool wakePending = false;
};

// The number of queued messages, read without the lock on every pump and every line of a send:
// constant-initialized, so reading it needs no check of a static's construction.
constinit std::atomic<std::size_t> gQueued{0};
constinit std::atomic<EventDriver*> gDriver{nullptr};
constinit std::atomic<bool> gQuit{false};
constinit int gExitCode = 0;

void StoreCount(Queue& queue)
{
    gQueued.store(queue.items.size());
}

// Never destroyed: a resolver thread may still post while the process ends.
Queue& TheQueue()
{
    static Queue* queue = new Queue;
    return *queue;
}

struct WaitHooks {
    int nextId = 1;
    std::vector<std::pair<int, std::function<void()>>> hooks;
};

WaitHooks& Hooks()
{
    static WaitHooks hooks;
    return hooks;
}

} // namespace

void delivery::RunWaitHooks()
{
    // A hook may add or remove hooks, itself included. Each one is looked up again before it
    // runs, so a hook removed by an earlier one never runs after its owner has gone, and the
    // running hook is a copy, so removing itself cannot destroy it mid-call.
    std::vector<int> ids;
    for (const auto& entry : Hooks().hooks)
        ids.push_back(entry.first);
    for (const int id : ids) {
        const auto& hooks = Hooks().hooks;
        const auto found = std::ranges::find_if(hooks, [id](const auto& entry) { return entry.first == id; });
        if (found == hooks.end())
            continue;
        const std::function<void()> hook = found->second;
        hook();
    }
}

namespace {

std::int64_t& LastWindowSystemPump()
{
    static std::int64_t last = 0;
    return last;
}

void RequestWakeLocked(Queue& queue);

void DeliverPending()
{
    Queue& queue = TheQueue();
    // Only what is queued now: a procedure that posts again must not keep the loop here.
    std::size_t budget = gQueued.load();
    while (budget-- > 0) {
        PostedMessage message;
        {
            std::lock_guard lock(queue.mutex);
            if (queue.items.empty())
                break;
            message = queue.items.front();
            queue.items.pop_front();
            StoreCount(queue);
            if (message.message == kTimerMessage)
                queue.waitingTicks.erase({message.window, message.wParam});
            // The procedure may run a loop of its own (a modal dialog does); the messages
            // still queued must reach their windows in that loop too.
            if (!queue.items.empty())
                RequestWakeLocked(queue);
        }
        delivery::Deliver(message);
    }
}

void RequestWakeLocked(Queue& queue)
{
    if (queue.wakePending)
        return;
    queue.wakePending = true;
    delivery::Driver().Wake();
}

} // namespace

namespace delivery {

EventDriver& Driver()
{
    EventDriver* driver = gDriver.load(std::memory_order_acquire);
    return driver != nullptr ? *driver : DefaultDriver();
}

void ClearWake()
{
    Queue& queue = TheQueue();
    std::lock_guard lock(queue.mutex);
    queue.wakePending = false;
}

void OnWake()
{
    ClearWake();
    Queue& queue = TheQueue();
    DeliverPending();
    std::lock_guard lock(queue.mutex);
    if (!queue.items.empty())
        RequestWakeLocked(queue);
}

void PostTimerTick(HWND window, std::uintptr_t id)
{
    Queue& queue = TheQueue();
    std::lock_guard lock(queue.mutex);
    if (!queue.waitingTicks.insert({window, id}).second)
        return;
    queue.items.push_back({window, kTimerMessage, id, 0});
    StoreCount(queue);
    RequestWakeLocked(queue);
}

void DiscardTimerTick(HWND window, std::uintptr_t id)
{
    DiscardPosted([&](const PostedMessage& message) {
        return message.window == window && message.message == kTimerMessage && message.wParam == id;
    });
}

} // namespace delivery

bool PostWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window == 0)
        return false;
    Queue& queue = TheQueue();
    std::lock_guard lock(queue.mutex);
    queue.items.push_back({window, message, wParam, lParam});
    StoreCount(queue);
    RequestWakeLocked(queue);
    return true;
}

void InstallEventDriver(EventDriver* driver)
{
    gDriver.store(driver, std::memory_order_release);
    EventDriver& current = delivery::Driver();
    current.TimersChanged();
    current.WatchesChanged();
    Queue& queue = TheQueue();
    std::lock_guard lock(queue.mutex);
    // A wake that the driver replaced was waiting for is asked of this one.
    queue.wakePending = false;
    if (!queue.items.empty())
        RequestWakeLocked(queue);
}

void UninstallEventDriver(EventDriver* driver)
{
    if (InstalledEventDriver() == driver)
        InstallEventDriver(nullptr);
}

EventDriver* InstalledEventDriver()
{
    return gDriver.load(std::memory_order_acquire);
}

void ProcessMessages()
{
    if (gQueued.load(std::memory_order_relaxed) != 0)
        DeliverPending();
    const std::int64_t now = system::CoarseMonotonicMilliseconds();
    if (now - LastWindowSystemPump() >= kWindowSystemInterval) {
        LastWindowSystemPump() = now;
        delivery::Driver().Poll();
    }
}

bool MessagesDue()
{
    if (gQueued.load(std::memory_order_relaxed) != 0)
        return true;
    static unsigned calls = 0;
    if (++calls % kCallsPerClockRead != 0)
        return false;
    return system::CoarseMonotonicMilliseconds() - LastWindowSystemPump() >= kWindowSystemInterval;
}

void WaitMessage()
{
    if (gQueued.load() != 0)
        return;
    delivery::RunWaitHooks();
    if (gQueued.load() != 0)
        return;
    delivery::Driver().Wait();
    LastWindowSystemPump() = system::CoarseMonotonicMilliseconds();
}

int RunMessageLoop()
{
    gQuit.store(false);
    while (!gQuit.load()) {
        if (gQueued.load() != 0)
            DeliverPending();
        if (!gQuit.load())
            WaitMessage();
    }
    return gExitCode;
}

void QuitMessageLoop(int exitCode)
{
    if (gQuit.load())
        return;
    gExitCode = exitCode;
    gQuit.store(true);
    delivery::Driver().Wake();
}

void DiscardPosted(const std::function<bool(const PostedMessage&)>& predicate)
{
    Queue& queue = TheQueue();
    std::lock_guard lock(queue.mutex);
    for (auto it = queue.items.begin(); it != queue.items.end();) {
        if (predicate(*it)) {
            if (it->message == kTimerMessage)
                queue.waitingTicks.erase({it->window, it->wParam});
            it = queue.items.erase(it);
        } else {
            ++it;
        }
    }
    StoreCount(queue);
}

int AddWaitHook(std::function<void()> hook)
{
    WaitHooks& hooks = Hooks();
    const int id = hooks.nextId++;
    hooks.hooks.emplace_back(id, std::move(hook));
    return id;
}

void RemoveWaitHook(int id)
{
    auto& hooks = Hooks().hooks;
    std::erase_if(hooks, [id](const auto& entry) { return entry.first == id; });
}

} // namespace platform::messages
