#include "platform/component/Component.h"

#include <algorithm>

namespace platform::component {

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner)
{
    if (owner_ != nullptr)
        owner_->components_.push_back(this);
}

TComponent::~TComponent()
{
    // The last made goes first, so one that depends on an earlier one finds it still there.
    while (!components_.empty()) {
        TComponent* owned = components_.back();
        components_.pop_back();
        owned->owner_ = nullptr;
        delete owned;
    }
    if (owner_ != nullptr)
        std::erase(owner_->components_, this);
}

} // namespace platform::component
