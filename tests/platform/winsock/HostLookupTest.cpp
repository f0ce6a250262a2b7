#include "platform/winsock/Resolver.h"
#include "tests/platform/winsock/LatchedResolver.h"
#include "tests/platform/winsock/LoopbackOnly.h"
#include "tests/platform/winsock/ScopedSeam.h"
#include "tests/platform/winsock/WinsockTest.h"
#include "tests/support/EventLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace winsocktest {
namespace {

namespace wsk = platform::winsock;
namespace msg = platform::messages;
using testing::AllOf;
using testing::AnyOf;
using testing::ElementsAre;
using testing::Ge;
using testing::IsEmpty;
using testing::Le;
using testing::Not;

// A HOSTENT read back from the caller's buffer, with every pointer checked to lie inside it.
struct HostRecord {
    short type = 0;
    short length = 0;
    std::string name;
    std::vector<std::string> aliases;
    std::vector<std::string> addresses; // dotted
    std::vector<std::string> outside;   // what was found pointing out of the buffer
};

class RecordReader {
public:
    RecordReader(const char* buffer, std::size_t size) : begin_(buffer), end_(buffer + size) {}

    HostRecord Read()
    {
        wsk::HOSTENT host;
        std::memcpy(&host, begin_, sizeof host);
        record_.type = host.h_addrtype;
        record_.length = host.h_length;
        if (const auto name = String(host.h_name, "h_name"))
            record_.name = *name;
        for (char* alias : List(host.h_aliases, "h_aliases"))
            if (const auto text = String(alias, "an alias"))
                record_.aliases.push_back(*text);
        for (char* address : List(host.h_addr_list, "h_addr_list")) {
            if (!Inside(address, 4, "an address"))
                continue;
            const auto* bytes = reinterpret_cast<const unsigned char*>(address);
            record_.addresses.push_back(std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
                                        std::to_string(bytes[2]) + "." + std::to_string(bytes[3]));
        }
        return record_;
    }

private:
    bool Inside(const void* pointer, std::size_t bytes, const char* what)
    {
        const auto* at = static_cast<const char*>(pointer);
        if (at >= begin_ && at <= end_ && bytes <= static_cast<std::size_t>(end_ - at))
            return true;
        record_.outside.push_back(what);
        return false;
    }

    std::optional<std::string> String(const char* text, const char* what)
    {
        if (!Inside(text, 1, what))
            return std::nullopt;
        const char* terminator = std::find(text, end_, '\0');
        if (terminator == end_) {
            record_.outside.push_back(std::string(what) + " without its end");
            return std::nullopt;
        }
        return std::string(text, terminator);
    }

    std::vector<char*> List(char** list, const char* what)
    {
        std::vector<char*> entries;
        for (char** entry = list; Inside(entry, sizeof *entry, what); ++entry) {
            char* value = nullptr;
            std::memcpy(&value, entry, sizeof value);
            if (value == nullptr)
                break;
            entries.push_back(value);
        }
        return entries;
    }

    const char* begin_;
    const char* end_;
    HostRecord record_;
};

HostRecord ReadRecord(const char* buffer, std::size_t size)
{
    return RecordReader(buffer, size).Read();
}

class HostLookupTest : public WinsockTest {
protected:
    using Buffer = std::array<char, wsk::kMAXGETHOSTSTRUCT>;

    // Not zeros, so that a list without its terminating null pointer shows.
    HostLookupTest() { buffer.fill('\x5A'); }

    wsk::HANDLE Start(const char* name, char* buffer, int size)
    {
        const wsk::HANDLE request = ws.WSAAsyncGetHostByName(log.Window(), kLookupMessage, name, buffer, size);
        EXPECT_NE(request, 0u) << "error " << LastError();
        return request;
    }

    // The request's reply, once the event loop has brought it.
    std::optional<msg::Message> WaitForReply(wsk::HANDLE request)
    {
        std::optional<msg::Message> reply;
        testsupport::RunUntil([&] {
            for (const msg::Message& message : log.Messages())
                if (message.Msg == kLookupMessage && message.WParam == request)
                    reply = message;
            return reply.has_value();
        });
        return reply;
    }

    std::uint32_t Ipv4(const char* dotted) const { return ws.inet_addr(dotted); }

    alignas(wsk::HOSTENT) Buffer buffer;
};

TEST_F(HostLookupTest, TheRecordHasTheInterfaceLayout)
{
    const bool wide = sizeof(void*) == 8;
    EXPECT_EQ(offsetof(wsk::HOSTENT, h_name), 0u);
    EXPECT_EQ(offsetof(wsk::HOSTENT, h_aliases), wide ? 8u : 4u);
    EXPECT_EQ(offsetof(wsk::HOSTENT, h_addrtype), wide ? 16u : 8u);
    EXPECT_EQ(offsetof(wsk::HOSTENT, h_length), wide ? 18u : 10u);
    EXPECT_EQ(offsetof(wsk::HOSTENT, h_addr_list), wide ? 24u : 12u);
    EXPECT_EQ(sizeof(wsk::HOSTENT), wide ? 32u : 16u);
}

TEST_F(HostLookupTest, LocalNamesAreWrittenIntoTheCallersBuffer)
{
    // The local host's own name must always resolve, whatever the name servers say.
    char ownName[256] = {};
    ASSERT_EQ(ws.gethostname(ownName, sizeof ownName), 0);
    const struct {
        const char* name;
        const char* firstAddress; // null: any
    } cases[] = {{"localhost", "127.0.0.1"}, {ownName, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wsk::HANDLE request = Start(c.name, buffer.data(), static_cast<int>(buffer.size()));
        const auto reply = WaitForReply(request);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(msg::HiWord(reply->LParam), 0);

        const HostRecord record = ReadRecord(buffer.data(), buffer.size());
        EXPECT_THAT(record.outside, IsEmpty());
        EXPECT_EQ(record.type, 2);
        EXPECT_EQ(record.length, 4);
        ASSERT_THAT(record.addresses, Not(IsEmpty()));
        if (c.firstAddress != nullptr) {
            EXPECT_EQ(record.addresses[0], c.firstAddress);
        }
    }
}

TEST_F(HostLookupTest, ANameThatDoesNotExistFailsWithAResolverNumber)
{
    if (!OnlyLoopbackIsPresent())
        GTEST_SKIP() << "only inside the private network namespace, where no look-up leaves the machine";
    const wsk::HANDLE request = Start("no-such-host.gorvane.invalid", buffer.data(), static_cast<int>(buffer.size()));
    const auto reply = WaitForReply(request);
    ASSERT_TRUE(reply.has_value());
    EXPECT_THAT(msg::HiWord(reply->LParam), AllOf(Ge(wsk::kWSAHOST_NOT_FOUND), Le(wsk::kWSANO_DATA)));
}

TEST_F(HostLookupTest, TheResolversFailuresReachTheCallerWithTheirNumber)
{
    struct Case {
        wsk::HostAnswer answer;
        int error;
    };
    const Case cases[] = {
        {{wsk::kWSAHOST_NOT_FOUND, "", {}, {}}, wsk::kWSAHOST_NOT_FOUND},
        {{wsk::kWSATRY_AGAIN, "", {}, {}}, wsk::kWSATRY_AGAIN},
        {{wsk::kWSANO_RECOVERY, "", {}, {}}, wsk::kWSANO_RECOVERY},
        {{wsk::kWSANO_DATA, "", {}, {}}, wsk::kWSANO_DATA},
        {{0, "mail.example.test", {}, {}}, wsk::kWSANO_DATA}, // a name without addresses
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.error);
        ScopedSeam resolver(wsk::SetResolver, [&](const std::string&) { return row.answer; });
        const wsk::HANDLE request = Start("mail.example.test", buffer.data(), static_cast<int>(buffer.size()));
        const auto reply = WaitForReply(request);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(msg::HiWord(reply->LParam), row.error);
    }
}

TEST_F(HostLookupTest, ABufferTooSmallTellsTheSizeThatWouldDo)
{
    const wsk::HostAnswer answer{0, "mail.example.test", {"mx.example.test"}, {Ipv4("127.0.0.1"), Ipv4("127.0.0.2")}};
    ScopedSeam resolver(wsk::SetResolver, [&](const std::string&) { return answer; });

    const auto tooSmall = WaitForReply(Start("mx.example.test", buffer.data(), 16));
    ASSERT_TRUE(tooSmall.has_value());
    EXPECT_EQ(msg::HiWord(tooSmall->LParam), wsk::kWSAENOBUFS);
    const std::size_t needed = msg::LoWord(tooSmall->LParam);
    ASSERT_GT(needed, 16u);
    ASSERT_LE(needed, buffer.size());

    const auto reply = WaitForReply(Start("mx.example.test", buffer.data(), static_cast<int>(needed)));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(msg::HiWord(reply->LParam), 0);
    const HostRecord record = ReadRecord(buffer.data(), needed);
    EXPECT_THAT(record.outside, IsEmpty());
    EXPECT_EQ(record.name, "mail.example.test");
    EXPECT_THAT(record.aliases, ElementsAre("mx.example.test"));
    EXPECT_THAT(record.addresses, ElementsAre("127.0.0.1", "127.0.0.2"));
}

TEST_F(HostLookupTest, ALookupCancelledWhilePendingPostsNothingAndLeavesTheBufferAlone)
{
    LatchedResolver resolver({0, "mail.example.test", {}, {Ipv4("127.0.0.1")}});
    const wsk::HANDLE request = Start("mail.example.test", buffer.data(), static_cast<int>(buffer.size()));
    ASSERT_NE(request, 0u);

    EXPECT_EQ(ws.WSACancelAsyncRequest(request), 0);
    resolver.Open();
    ASSERT_TRUE(resolver.WaitUntilAnswered(1));
    testsupport::RunFor(std::chrono::milliseconds(300));

    EXPECT_THAT(log.Messages(), IsEmpty());
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](char byte) { return byte == '\x5A'; }));
    EXPECT_EQ(ws.WSACancelAsyncRequest(request), wsk::kSOCKET_ERROR);
    EXPECT_THAT(LastError(), AnyOf(wsk::kWSAEALREADY, wsk::kWSAEINVAL));
}

TEST_F(HostLookupTest, OnlyAPendingLookupCanBeCancelled)
{
    const wsk::HANDLE completed = Start("localhost", buffer.data(), static_cast<int>(buffer.size()));
    ASSERT_TRUE(WaitForReply(completed).has_value());
    EXPECT_EQ(ws.WSACancelAsyncRequest(completed), wsk::kSOCKET_ERROR);
    EXPECT_THAT(LastError(), AnyOf(wsk::kWSAEALREADY, wsk::kWSAEINVAL));

    for (const wsk::HANDLE invalid : {wsk::HANDLE(0), completed + 1000}) {
        SCOPED_TRACE(invalid);
        EXPECT_EQ(ws.WSACancelAsyncRequest(invalid), wsk::kSOCKET_ERROR);
        EXPECT_EQ(LastError(), wsk::kWSAEINVAL);
    }
}

TEST_F(HostLookupTest, ALookupWithoutANameOrABufferDoesNotStart)
{
    EXPECT_EQ(ws.WSAAsyncGetHostByName(log.Window(), kLookupMessage, nullptr, buffer.data(), 64), 0u);
    EXPECT_EQ(LastError(), wsk::kWSAEFAULT);
    EXPECT_EQ(ws.WSAAsyncGetHostByName(log.Window(), kLookupMessage, "localhost", nullptr, 64), 0u);
    EXPECT_EQ(LastError(), wsk::kWSAEFAULT);
}

} // namespace
} // namespace winsocktest
