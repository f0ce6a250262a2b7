#pragma once

#include <vector>

// The base of the components (the socket, the mail and Sieve clients): each may have an owner,
// which frees what it owns when it goes; one freed first leaves its owner's list.
namespace platform::component {

class TComponent {
public:
    explicit TComponent(TComponent* AOwner = nullptr);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    // What this one owns, in the order they were made.
    const std::vector<TComponent*>& Components() const { return components_; }

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
};

} // namespace platform::component
