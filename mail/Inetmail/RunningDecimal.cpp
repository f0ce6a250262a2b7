#include "mail/Inetmail/RunningDecimal.h"

namespace mail {
namespace {

// Larger steps, and a count that goes back, are written whole.
constexpr std::int64_t kLargestStep = 1000000;

} // namespace

const std::string& RunningDecimal::Of(std::int64_t value)
{
    if (value_ < 0 || value < value_ || value - value_ > kLargestStep) {
        text_ = std::to_string(value);
        value_ = value;
        return text_;
    }
    auto step = static_cast<std::uint32_t>(value - value_);
    value_ = value;
    char* const first = text_.data();
    char* digit = first + text_.size();
    unsigned carry = 0;
    while (step != 0 || carry != 0) {
        if (digit == first) {
            // A new leading digit.
            text_ = std::to_string(value);
            return text_;
        }
        --digit;
        unsigned sum = static_cast<unsigned>(*digit - '0') + step % 10 + carry;
        step /= 10;
        carry = sum >= 10 ? 1 : 0;
        sum -= carry * 10;
        *digit = static_cast<char>('0' + sum);
    }
    return text_;
}

} // namespace mail
