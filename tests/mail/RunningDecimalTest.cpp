#include "mail/Inetmail/RunningDecimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace mail {
namespace {

// Each value after the one before it: small steps, carries through several digits and into a
// new one, a step longer than the text, a count that goes back or jumps far.
TEST(RunningDecimalTest, EveryValueReadsAsItsDecimal)
{
    const std::int64_t values[] = {0,       57,      114,      999,     1000,  1057, 9999, 10056,
                                   10056,   99,      100,      5000000, 5000057, 9999999, 10000056,
                                   1,       1001,    1000000000000, 1000000000057, 0, 999999, 1000000};
    RunningDecimal text;
    for (const std::int64_t value : values)
        EXPECT_EQ(text.Of(value), std::to_string(value));
}

TEST(RunningDecimalTest, AProgressCountOfEveryLine)
{
    RunningDecimal text;
    for (std::int64_t value = 0; value < 3000000; value += 57)
        ASSERT_EQ(text.Of(value), std::to_string(value));
}

} // namespace
} // namespace mail
