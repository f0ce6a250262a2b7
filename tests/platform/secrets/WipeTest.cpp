#include "platform/secrets/Wipe.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::secrets {
namespace {

// Every byte of the buffer, the unused capacity and the place of the terminating zero included.
bool AllZero(const std::string& text)
{
    for (std::size_t i = 0; i <= text.capacity(); ++i)
        if (text.data()[i] != '\0')
            return false;
    return true;
}

TEST(WipeTest, ZerosTheBytesGivenAndNoOthers)
{
    char bytes[] = "keep SECRET keep";
    WipeBytes(bytes + 5, 6);
    EXPECT_EQ(std::string(bytes, sizeof bytes - 1), std::string("keep \0\0\0\0\0\0 keep", 16));
}

TEST(WipeTest, ZerosTheWholeBufferOfATextAndEmptiesIt)
{
    // Short texts lie in the string itself; long ones on the heap.
    for (const std::size_t length : {std::size_t{5}, std::size_t{15}, std::size_t{100}, std::size_t{5000}}) {
        std::string text(length, 'p');
        const char* const buffer = text.data();
        Wipe(text);
        EXPECT_TRUE(text.empty()) << length;
        EXPECT_EQ(text.data(), buffer) << "the same buffer, kept for the next secret";
        EXPECT_TRUE(AllZero(text)) << length;
    }
}

TEST(WipeTest, ZerosWhatAnEarlierLongerContentLeftInTheCapacity)
{
    std::string text(64, 'p');
    text.resize(3);
    Wipe(text);
    EXPECT_GE(text.capacity(), 64u);
    EXPECT_TRUE(AllZero(text));
}

TEST(WipeTest, WipesWhenTheScopeEnds)
{
    std::string text(40, 'p');
    {
        const WipeOnExit wipe(text);
        EXPECT_EQ(text, std::string(40, 'p'));
    }
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(AllZero(text));
}

} // namespace
} // namespace platform::secrets
