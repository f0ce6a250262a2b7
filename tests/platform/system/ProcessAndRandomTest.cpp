#include "platform/system/Process.h"
#include "platform/system/Random.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

namespace sys = platform::system;

TEST(ProcessId, IsTheNumberTheParentSeesForEachProcess)
{
    EXPECT_EQ(sys::ProcessId(), static_cast<std::uint64_t>(::getpid()));
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::uint64_t own = sys::ProcessId();
        const bool written = ::write(pipe[1], &own, sizeof own) == static_cast<ssize_t>(sizeof own);
        ::_exit(written ? 0 : 1);
    }
    std::uint64_t reported = 0;
    EXPECT_EQ(::read(pipe[0], &reported, sizeof reported), static_cast<ssize_t>(sizeof reported));
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipe[0]);
    ::close(pipe[1]);
    EXPECT_EQ(reported, static_cast<std::uint64_t>(child));
    EXPECT_NE(reported, sys::ProcessId());
}

// Fills exactly the bytes asked for: guards on either side stay as they were.
TEST(RandomBytes, FillsTheCountAskedForAndNoMore)
{
    // Above getrandom's largest single answer (32 MiB - 1), so that one call needs several reads.
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{4096},
                                    std::size_t{32} * 1024 * 1024 + 5}) {
        std::vector<std::byte> buffer(count + 32, std::byte{0});
        std::span<std::byte> asked(buffer.data() + 16, count);
        sys::RandomBytes(asked);
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + 16, [](std::byte b) { return b == std::byte{0}; }))
            << count;
        EXPECT_TRUE(std::all_of(buffer.end() - 16, buffer.end(), [](std::byte b) { return b == std::byte{0}; }))
            << count;
        // The last 64 bytes asked for are written: all zero once in 2^512.
        if (count >= 64) {
            EXPECT_FALSE(std::all_of(asked.end() - 64, asked.end(), [](std::byte b) { return b == std::byte{0}; }))
                << count;
        }
    }
}

TEST(RandomBytes, DifferBetweenCallsAndCoverEveryByteValue)
{
    std::array<std::byte, 32> a{};
    std::array<std::byte, 32> b{};
    sys::RandomBytes(a);
    sys::RandomBytes(b);
    EXPECT_NE(a, b);
    // 64 KiB of fair bytes miss one of the 256 values about once in 10^110.
    std::vector<std::byte> many(65536);
    sys::RandomBytes(many);
    std::bitset<256> seen;
    for (std::byte x : many)
        seen.set(static_cast<unsigned char>(x));
    EXPECT_TRUE(seen.all()) << seen.count() << " of 256 values";
}

TEST(RandomNumber, UsesAllSixtyFourBitsAndDiffersBetweenCalls)
{
    std::uint64_t any = 0;
    std::vector<std::uint64_t> numbers;
    for (int i = 0; i < 64; ++i) {
        numbers.push_back(sys::RandomNumber());
        any |= numbers.back();
    }
    EXPECT_EQ(any, ~std::uint64_t{0});
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
}

} // namespace
