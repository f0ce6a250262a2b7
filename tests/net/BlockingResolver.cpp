#include "tests/net/BlockingResolver.h"

namespace net {

BlockingResolver::BlockingResolver(platform::winsock::HostAnswer answer)
{
    previous_ = platform::winsock::SetResolver([state = state_, answer](const std::string&) {
        std::unique_lock lock(state->mutex);
        ++state->started;
        state->released.wait(lock, [&] { return state->open; });
        ++state->finished;
        return answer;
    });
}

BlockingResolver::~BlockingResolver()
{
    Release();
    platform::winsock::SetResolver(previous_);
}

void BlockingResolver::Release()
{
    std::lock_guard lock(state_->mutex);
    state_->open = true;
    state_->released.notify_all();
}

int BlockingResolver::Started() const
{
    std::lock_guard lock(state_->mutex);
    return state_->started;
}

int BlockingResolver::Finished() const
{
    std::lock_guard lock(state_->mutex);
    return state_->finished;
}

} // namespace net
