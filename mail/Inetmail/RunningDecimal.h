#pragma once

#include <cstdint>
#include <string>

namespace mail {

// The decimal text of a count that mostly grows by small steps, as a progress count does: a
// step rewrites only the digits it changes, where writing the whole number again would cost
// more than the rest of its event.
class RunningDecimal {
public:
    const std::string& Of(std::int64_t value);

private:
    std::int64_t value_ = -1;
    std::string text_;
};

} // namespace mail
