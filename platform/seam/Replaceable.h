#pragma once

#include <functional>
#include <utility>

namespace platform {

// A function of the platform layer that tests may put something else in place of: message
// boxes, the folder browser, the runner of child processes. It starts as the real one; an
// empty replacement puts the real one back.
template <typename Signature>
class Replaceable {
public:
    using Function = std::function<Signature>;

    explicit Replaceable(Function real) : real_(real), current_(std::move(real)) {}

    template <typename... Args>
    decltype(auto) operator()(Args&&... args) const
    {
        return current_(std::forward<Args>(args)...);
    }

    // Returns the function replaced.
    Function Replace(Function replacement)
    {
        Function previous = std::move(current_);
        current_ = replacement ? std::move(replacement) : real_;
        return previous;
    }

private:
    Function real_;
    Function current_;
};

} // namespace platform
