#include "platform/ui/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

using platform::ui::ParseFour;
using platform::ui::ParseInteger;

TEST(ParseInteger, DecimalAndHexadecimal)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"0", true, 0}, {"8", true, 8}, {"-3", true, -3}, {"0x10", true, 16}, {"0XfF", true, 255},
        {"", false, 0}, {"0x", false, 0}, {"12a", false, 0}, {" 1", false, 0}, {"abc", false, 0},
    };
    for (const Case& c : cases) {
        int value = 0;
        EXPECT_EQ(ParseInteger(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(ParseFour, SeparatorsAndDefaults)
{
    struct Case {
        const char* text;
        int expected[4];
    } cases[] = {
        {"1,2,3,4", {1, 2, 3, 4}},
        {"1 2  3,4", {1, 2, 3, 4}},
        {"1,,2", {1, 2, 7, 7}},
        {"5", {5, 7, 7, 7}},
        {"x,2,y,4", {7, 2, 7, 4}},
        {"1,2,3,4,5", {1, 2, 3, 4}},
        {"-10,-20,300,400", {-10, -20, 300, 400}},
    };
    for (const Case& c : cases) {
        int values[4] = {7, 7, 7, 7};
        ParseFour(c.text, values);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(values[i], c.expected[i]) << c.text << " #" << i;
    }
}

TEST(FormatFour, CommaSeparated)
{
    EXPECT_EQ(platform::ui::FormatFour(-1, -1, -1, -1), "-1,-1,-1,-1");
    EXPECT_EQ(platform::ui::FormatFour(10, 20, 390, 267), "10,20,390,267");
}

} // namespace
