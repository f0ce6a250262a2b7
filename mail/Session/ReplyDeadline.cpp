#include "mail/Session/ReplyDeadline.h"

#include "platform/messages/HiddenWindow.h"
#include "platform/messages/Timers.h"

#include <algorithm>
#include <limits>

namespace mail {
namespace {

namespace msg = platform::messages;

constexpr std::uintptr_t kTimerId = 1;

} // namespace

ReplyDeadline::ReplyDeadline(std::function<void()> expired) : expired_(std::move(expired))
{
    window_ = msg::AllocateHWnd([this](msg::Message& message) {
        if (message.Msg == msg::kTimerMessage)
            Tick();
    });
}

ReplyDeadline::~ReplyDeadline()
{
    msg::DeallocateHWnd(window_);
}

void ReplyDeadline::Start(std::chrono::milliseconds limit)
{
    Stop();
    if (limit.count() <= 0)
        return;
    running_ = true;
    deadline_ = std::chrono::steady_clock::now() + limit;
    SetTimerFor(limit);
}

void ReplyDeadline::Progress(std::chrono::milliseconds limit)
{
    if (running_)
        deadline_ = std::chrono::steady_clock::now() + limit;
}

void ReplyDeadline::Stop()
{
    if (!running_)
        return;
    running_ = false;
    msg::KillTimer(window_, kTimerId);
}

void ReplyDeadline::Tick()
{
    if (!running_)
        return;
    const auto left = deadline_ - std::chrono::steady_clock::now();
    if (left > std::chrono::steady_clock::duration::zero()) {
        SetTimerFor(left);
        return;
    }
    Stop();
    expired_();
}

void ReplyDeadline::SetTimerFor(std::chrono::steady_clock::duration wait)
{
    // Rounded up, so that the tick never comes before the moment.
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    const auto capped = std::clamp<long long>(milliseconds, 1, std::numeric_limits<msg::UINT>::max());
    msg::SetTimer(window_, kTimerId, static_cast<msg::UINT>(capped));
}

} // namespace mail
