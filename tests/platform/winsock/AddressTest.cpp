#include "tests/platform/winsock/WinsockTest.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace winsocktest {
namespace {

namespace wsk = platform::winsock;

using AddressTest = WinsockTest;

using Bytes = std::array<std::uint8_t, 4>;

// The four bytes of an address as they lie in memory, in network order.
Bytes InMemory(std::uint32_t address)
{
    Bytes bytes;
    std::memcpy(bytes.data(), &address, 4);
    return bytes;
}

std::uint32_t FromBytes(const Bytes& bytes)
{
    std::uint32_t address = 0;
    std::memcpy(&address, bytes.data(), 4);
    return address;
}

TEST_F(AddressTest, InetAddrReadsEveryDottedForm)
{
    const struct {
        const char* text;
        Bytes address;
    } cases[] = {
        {"127.0.0.1", {127, 0, 0, 1}},
        {"127.200.168.20", {127, 200, 168, 20}},
        {"255.255.255.255", {255, 255, 255, 255}},
        {"0.0.0.0", {0, 0, 0, 0}},
        {"1.2.3", {1, 2, 0, 3}},    // a.b.c: the last part fills 16 bits
        {"127.1", {127, 0, 0, 1}},  // a.b: the last part fills 24 bits
        {"16909060", {1, 2, 3, 4}}, // a: all 32 bits
        {"0x7f.0.0.0x1", {127, 0, 0, 1}},
        {"0X7F000001", {127, 0, 0, 1}},
        {"0177.0.0.01", {127, 0, 0, 1}}, // octal
        {"010.010.010.010", {8, 8, 8, 8}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(InMemory(ws.inet_addr(row.text)), row.address);
    }
}

TEST_F(AddressTest, InetAddrAnswersNoneForWhatIsNoAddress)
{
    for (const char* text : {"", "localhost", "256.0.0.1", "1.2.3.4.5", "1.2.3.", ".1.2.3", "1..2.3", "08.0.0.1",
                             "0x", "1.2.65536", "4294967296", "-1.2.3.4"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ws.inet_addr(text), wsk::kINADDR_NONE);
    }
    EXPECT_EQ(ws.inet_addr(nullptr), wsk::kINADDR_NONE);
}

TEST_F(AddressTest, InetNtoaWritesTheDottedForm)
{
    const struct {
        Bytes address;
        const char* text;
    } cases[] = {
        {{127, 0, 0, 1}, "127.0.0.1"},
        {{1, 2, 3, 4}, "1.2.3.4"},
        {{0, 0, 0, 0}, "0.0.0.0"},
        {{255, 255, 255, 255}, "255.255.255.255"},
        {{127, 0, 200, 9}, "127.0.200.9"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        const char* text = ws.inet_ntoa(wsk::IN_ADDR{FromBytes(row.address)});
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, row.text);
    }
}

TEST_F(AddressTest, ByteOrderFunctionsPutTheMostSignificantByteFirst)
{
    for (const std::uint32_t value : {0x01020304u, 0x7F000001u, 0u, 0xFFFFFFFEu}) {
        SCOPED_TRACE(value);
        const Bytes expected{static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                             static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
        EXPECT_EQ(InMemory(ws.htonl(value)), expected);
        EXPECT_EQ(ws.ntohl(ws.htonl(value)), value);
    }
    for (const std::uint16_t value : {std::uint16_t(0x1234), std::uint16_t(25), std::uint16_t(0xFF00)}) {
        SCOPED_TRACE(value);
        const std::uint16_t network = ws.htons(value);
        std::array<std::uint8_t, 2> bytes;
        std::memcpy(bytes.data(), &network, 2);
        EXPECT_EQ(bytes[0], value >> 8);
        EXPECT_EQ(bytes[1], value & 0xFF);
        EXPECT_EQ(ws.ntohs(network), value);
    }
}

TEST_F(AddressTest, GethostnameNeedsRoomForTheWholeNameAndItsEnd)
{
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const int length = static_cast<int>(std::strlen(host));

    char name[256];
    std::memset(name, 'x', sizeof name);
    ASSERT_EQ(ws.gethostname(name, length + 1), 0);
    EXPECT_STREQ(name, host);

    for (const int size : {length, 1, 0, -1}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(ws.gethostname(name, size), wsk::kSOCKET_ERROR);
        EXPECT_EQ(LastError(), wsk::kWSAEFAULT);
    }
    EXPECT_EQ(ws.gethostname(nullptr, 256), wsk::kSOCKET_ERROR);
    EXPECT_EQ(LastError(), wsk::kWSAEFAULT);
}

} // namespace
} // namespace winsocktest
