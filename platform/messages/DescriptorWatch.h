#pragma once

#include <functional>

// Calls back on the user-interface thread while a system descriptor is readable (or
// writable). Level-triggered: it keeps calling while the condition holds and it is enabled.
namespace platform::messages {

class DescriptorWatch {
public:
    enum class Kind { Readable, Writable };

    DescriptorWatch(int descriptor, Kind kind, std::function<void()> callback);
    ~DescriptorWatch();
    DescriptorWatch(const DescriptorWatch&) = delete;
    DescriptorWatch& operator=(const DescriptorWatch&) = delete;

    void SetEnabled(bool enabled);
    bool IsEnabled() const;

private:
    int id_;
};

} // namespace platform::messages
