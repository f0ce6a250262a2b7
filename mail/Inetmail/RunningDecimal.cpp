#include "mail/Inetmail/RunningDecimal.h"

namespace mail {
namespace {

// Larger steps, and a count that goes back, are written whole.
constexpr std::int64_t kLargestStep = 1000000;

// Kept out of line, so that the step's path, taken for nearly every value, stays a small one.
[[gnu::noinline]] void WriteWhole(std::string& text, std::int64_t value)
{
    text = std::to_string(value);
}

} // namespace

const std::string& RunningDecimal::Of(std::int64_t value)
{
    if (value_ < 0 || value < value_ || value - value_ > kLargestStep) {
        WriteWhole(text_, value);
        value_ = value;
        return text_;
    }
    // The step is added at the last digit; what does not fit a digit carries on to the next.
    auto carry = static_cast<std::uint32_t>(value - value_);
    value_ = value;
    char* const first = text_.data();
    char* digit = first + text_.size();
    while (carry != 0) {
        if (digit == first) {
            // A new leading digit.
            WriteWhole(text_, value);
            return text_;
        }
        --digit;
        const std::uint32_t sum = static_cast<std::uint32_t>(*digit - '0') + carry;
        *digit = static_cast<char>('0' + sum % 10);
        carry = sum / 10;
    }
    return text_;
}

} // namespace mail
