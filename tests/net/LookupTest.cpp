// Host-name look-ups: found, not found, refused before they start, pending and cancelled.
#include "tests/net/SocketFixture.h"

#include "tests/net/BlockingResolver.h"
#include "tests/support/EventLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace net {
namespace {

using testing::ElementsAre;
using testsupport::RunUntil;

constexpr std::uint32_t kLoopback = 0x0100007F; // 127.0.0.1 in network order on this host

platform::winsock::HostAnswer Answer(std::uint32_t address)
{
    platform::winsock::HostAnswer answer;
    answer.name = "pending.example.org";
    answer.addresses = {address};
    return answer;
}

TEST_F(SocketTest, LocalhostIsFound)
{
    socket.LookupHost("localhost");
    EXPECT_EQ(socket.LastError, 0);
    EXPECT_NE(socket.LookupHandle, 0u);
    EXPECT_STREQ(socket.HostNameBuffer, "localhost");
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_THAT(socket.events, ElementsAre("lookup 0"));
    EXPECT_EQ(socket.LookupAddress, kLoopback);
    EXPECT_EQ(socket.LookupHandle, 0u);

    socket.UseLookupAddress();
    EXPECT_EQ(socket.GetAddress(), "127.0.0.1");
}

TEST_F(SocketTest, NameThatDoesNotExistIsAFailedLookup)
{
    socket.LookupAddress = 0x01020304;
    // Inside the tests' private network no name server can be reached.
    socket.LookupHost("no-such-host.invalid");
    ASSERT_TRUE(WaitForEvents(1));
    ASSERT_THAT(socket.events[0], testing::StartsWith("lookup 1100"));
    EXPECT_GE(socket.LastError, 11001);
    EXPECT_LE(socket.LastError, 11004);
    EXPECT_EQ(socket.LookupAddress, 0x01020304u) << "a failed look-up keeps the last address";
}

TEST_F(SocketTest, NameLongerThanTheBufferIsRefusedBeforeAnyLookup)
{
    const std::string fits(63, 'a');
    const std::string tooLong(64, 'a');
    socket.LookupHost(tooLong);
    EXPECT_EQ(socket.LastError, platform::winsock::kWSAHOST_NOT_FOUND);
    EXPECT_EQ(socket.LookupHandle, 0u);
    EXPECT_EQ(socket.TimerId, 0u);

    BlockingResolver resolver(Answer(kLoopback));
    socket.LookupHost(fits);
    EXPECT_EQ(socket.LastError, 0);
    EXPECT_EQ(std::string(socket.HostNameBuffer), fits);
    socket.Close();
}

TEST_F(SocketTest, LookupWhilePendingDoesNothingAndCloseCancels)
{
    BlockingResolver resolver(Answer(kLoopback));
    socket.TimeoutArp = 30;
    socket.LookupHost("pending.example.org");
    const auto first = socket.LookupHandle;
    ASSERT_NE(first, 0u);
    socket.SecondsLeft = 17;
    socket.LastError = 4242;
    socket.LookupHost("other.example.org");
    EXPECT_EQ(socket.LookupHandle, first);
    EXPECT_EQ(socket.LastError, 4242);
    EXPECT_EQ(socket.SecondsLeft, 17) << "no new countdown";
    EXPECT_STREQ(socket.HostNameBuffer, "pending.example.org");

    socket.Close();
    EXPECT_EQ(socket.LookupHandle, 0u);
    EXPECT_EQ(socket.TimerId, 0u);
    socket.LookupHost("again.example.org");
    EXPECT_NE(socket.LookupHandle, 0u);
    EXPECT_NE(socket.LookupHandle, first);

    // Only the look-up that was not cancelled answers.
    resolver.Release();
    ASSERT_TRUE(WaitForEvents(1));
    ASSERT_TRUE(RunUntil([&] { return resolver.Finished() == 2; }));
    testsupport::RunFor(std::chrono::milliseconds(100));
    EXPECT_THAT(socket.events, ElementsAre("lookup 0"));
}

TEST_F(SocketTest, ResolverFailuresArriveAsTheirNumbers)
{
    for (const int error : {11002, 11003, 11004}) {
        SCOPED_TRACE(error);
        socket.events.clear();
        platform::winsock::HostAnswer answer;
        answer.error = error;
        const auto previous = platform::winsock::SetResolver([answer](const std::string&) { return answer; });
        socket.LookupHost("failing.example.org");
        platform::winsock::SetResolver(previous);
        ASSERT_TRUE(WaitForEvents(1));
        EXPECT_THAT(socket.events, ElementsAre("lookup " + std::to_string(error)));
    }
}

} // namespace
} // namespace net
