#include "platform/messages/MessageQueue.h"

#include "platform/messages/Delivery.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <chrono>
#include <deque>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace platform::messages {
namespace {

// A clock that the kernel updates every few milliseconds: reading it costs next to nothing,
// which matters on a path taken once per line, and a few milliseconds is all it must tell.
struct CoarseClock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<CoarseClock>;

    static time_point now()
    {
        timespec value{};
        ::clock_gettime(CLOCK_MONOTONIC_COARSE, &value);
        return time_point(std::chrono::seconds(value.tv_sec) + std::chrono::nanoseconds(value.tv_nsec));
    }
};
using Clock = CoarseClock;

// How often ProcessMessages lets the window system's own events in. A long send pumps once
// per line; asking the system every time would cost more than the line itself.
constexpr auto kWindowSystemInterval = std::chrono::milliseconds(5);
// MessagesDue reads the clock at one call in this many: a line of a send takes well under a
// microsecond, so the window system waits a few microseconds longer at most.
constexpr unsigned kCallsPerClockRead = 16;

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class Waker;

struct Queue {
    std::mutex mutex;
    std::deque<PostedMessage> items;
    std::set<std::pair<HWND, std::uintptr_t>> waitingTicks;
    bool wakePending = false;
    Waker* waker = nullptr;
};

// The number of queued messages and whether a waker exists, read without the lock on every
// pump and every line of a send: constant-initialized, so reading them needs no check of a
// static's construction.
constinit std::atomic<std::size_t> gQueued{0};
constinit std::atomic<bool> gAttached{false};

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

void RunWaitHooks()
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

Clock::time_point& LastWindowSystemPump()
{
    static Clock::time_point last;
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

class Waker : public QObject {
public:
    explicit Waker(QObject* parent) : QObject(parent) {}

    ~Waker() override
    {
        Queue& queue = TheQueue();
        std::lock_guard lock(queue.mutex);
        queue.waker = nullptr;
        queue.wakePending = false;
        gAttached.store(false);
    }

    bool event(QEvent* event) override
    {
        if (event->type() != kWakeEvent)
            return QObject::event(event);
        Queue& queue = TheQueue();
        {
            std::lock_guard lock(queue.mutex);
            queue.wakePending = false;
        }
        DeliverPending();
        std::lock_guard lock(queue.mutex);
        if (!queue.items.empty())
            RequestWakeLocked(queue);
        return true;
    }
};

void RequestWakeLocked(Queue& queue)
{
    if (queue.wakePending || queue.waker == nullptr)
        return;
    queue.wakePending = true;
    QCoreApplication::postEvent(queue.waker, new QEvent(kWakeEvent));
}

} // namespace

namespace delivery {

void AttachToEventLoop()
{
    Queue& queue = TheQueue();
    if (gAttached.load(std::memory_order_acquire))
        return;
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr)
        return;
    auto* waker = new Waker(application);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(application->thread()))
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, waker, [] { RunWaitHooks(); });
    std::lock_guard lock(queue.mutex);
    queue.waker = waker;
    gAttached.store(true, std::memory_order_release);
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

void ProcessMessages()
{
    delivery::AttachToEventLoop();
    if (gQueued.load(std::memory_order_relaxed) != 0)
        DeliverPending();
    const Clock::time_point now = Clock::now();
    if (now - LastWindowSystemPump() >= kWindowSystemInterval) {
        LastWindowSystemPump() = now;
        QCoreApplication::processEvents();
    }
}

bool MessagesDue()
{
    if (!gAttached.load(std::memory_order_relaxed) || gQueued.load(std::memory_order_relaxed) != 0)
        return true;
    static unsigned calls = 0;
    if (++calls % kCallsPerClockRead != 0)
        return false;
    return Clock::now() - LastWindowSystemPump() >= kWindowSystemInterval;
}

void WaitMessage()
{
    delivery::AttachToEventLoop();
    if (gQueued.load() != 0)
        return;
    RunWaitHooks();
    if (gQueued.load() != 0)
        return;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    LastWindowSystemPump() = Clock::now();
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
    // The hooks run when the event loop is about to block, also before any window exists.
    delivery::AttachToEventLoop();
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
