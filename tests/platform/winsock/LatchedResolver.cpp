#include "tests/platform/winsock/LatchedResolver.h"

#include <utility>

namespace winsocktest {

LatchedResolver::LatchedResolver(platform::winsock::HostAnswer answer)
{
    // The look-up's thread may outlive this object; it holds the state itself.
    previous_ = platform::winsock::SetResolver([state = state_, answer = std::move(answer)](const std::string&) {
        std::unique_lock lock(state->mutex);
        state->changed.wait(lock, [&] { return state->open; });
        ++state->answered;
        state->changed.notify_all();
        return answer;
    });
}

LatchedResolver::~LatchedResolver()
{
    Open();
    platform::winsock::SetResolver(std::move(previous_));
}

void LatchedResolver::Open()
{
    std::lock_guard lock(state_->mutex);
    state_->open = true;
    state_->changed.notify_all();
}

bool LatchedResolver::WaitUntilAnswered(int count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, limit, [&] { return state_->answered >= count; });
}

} // namespace winsocktest
