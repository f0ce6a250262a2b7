#pragma once

#include <type_traits>
#include <utility>

namespace winsocktest {

// Puts a replacement into one of the library's seams (SetResolver, SetFaults) for the life of
// the object, then puts back whatever was there before.
template <typename Function>
class ScopedSeam {
public:
    using Setter = Function (*)(Function);

    ScopedSeam(Setter set, std::type_identity_t<Function> replacement)
        : set_(set), previous_(set(std::move(replacement)))
    {
    }
    ~ScopedSeam() { set_(std::move(previous_)); }
    ScopedSeam(const ScopedSeam&) = delete;
    ScopedSeam& operator=(const ScopedSeam&) = delete;

private:
    Setter set_;
    Function previous_;
};

} // namespace winsocktest
