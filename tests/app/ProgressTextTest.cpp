// The numbers of the mail sender's progress texts, and the percentage the caption shows.
#include "app/notify/ProgressText.h"

#include <gtest/gtest.h>

namespace {

using gorvane::notify::ProgressPercent;
using gorvane::notify::ReadDecimal;

TEST(ProgressTextTest, PercentageIsTheNearestWholeNumberHalvesAwayFromZero)
{
    struct Case {
        std::int32_t sent;
        std::int32_t total;
        const char* shown;
    };
    const Case cases[] = {
        {2048, 5000, "41%"}, {4096, 5000, "82%"}, {5000, 5000, "100%"}, {2048, 4096, "50%"},
        {1, 200, "1%"},      // 0.5
        {5, 200, "3%"},      // 2.5: not to the even neighbour
        {1, 300, "0%"},      // 0.33...
        {0, 10, "0%"},       {3000, 2000, "150%"},
        {2147483647, 1, "214748364700%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressPercent(c.sent, c.total), c.shown) << c.sent << " of " << c.total;
}

TEST(ProgressTextTest, NoPercentageWhileTheTotalIsZero)
{
    EXPECT_EQ(ProgressPercent(0, 0), std::nullopt);
    EXPECT_EQ(ProgressPercent(100, 0), std::nullopt);
}

TEST(ProgressTextTest, OnlyWholeDecimalsThatFitAreRead)
{
    EXPECT_EQ(ReadDecimal("5000"), 5000);
    EXPECT_EQ(ReadDecimal("0"), 0);
    EXPECT_EQ(ReadDecimal("2147483647"), 2147483647);
    for (const char* text : {"", "12a", " 12", "2147483648", "1.5", "+"})
        EXPECT_EQ(ReadDecimal(text), std::nullopt) << text;
}

} // namespace
