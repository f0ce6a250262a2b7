#pragma once

#include <cstddef>
#include <new>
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

    // A component freed by delete leaves its owner's list before any destructor runs, so a
    // destructor of its own that frees the owner does not have it freed a second time. Owner()
    // still names the owner while those destructors run.
    static void operator delete(TComponent* component, std::destroying_delete_t);
    // The allocation that goes with it, and the free of a component whose constructor threw.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory);

    TComponent* Owner() const { return owner_; }
    // What this one owns, in the order they were made.
    const std::vector<TComponent*>& Components() const { return components_; }

private:
    void LeaveOwner();

    TComponent* owner_;
    bool listed_ = false; // on the owner's list
    std::vector<TComponent*> components_;
};

} // namespace platform::component
