#include "platform/component/Component.h"

#include <algorithm>

namespace platform::component {

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner)
{
    if (owner_ != nullptr) {
        owner_->components_.push_back(this);
        listed_ = true;
    }
}

TComponent::~TComponent()
{
    // The last made goes first, so one that depends on an earlier one finds it still there.
    while (!components_.empty()) {
        TComponent* owned = components_.back();
        components_.pop_back();
        owned->owner_ = nullptr;
        owned->listed_ = false;
        delete owned;
    }
    // One that was not freed by delete (made on the stack, or as a member) leaves here.
    LeaveOwner();
}

void TComponent::operator delete(TComponent* component, std::destroying_delete_t)
{
    component->LeaveOwner();
    // The whole object starts where its most-derived type does, which the destructor ends.
    void* whole = dynamic_cast<void*>(component);
    component->~TComponent();
    ::operator delete(whole);
}

void* TComponent::operator new(std::size_t size)
{
    return ::operator new(size);
}

void TComponent::operator delete(void* memory)
{
    ::operator delete(memory);
}

void TComponent::LeaveOwner()
{
    // Once off the list the owner may already be gone, so it is not touched again.
    if (!listed_)
        return;
    std::erase(owner_->components_, this);
    listed_ = false;
}

} // namespace platform::component
