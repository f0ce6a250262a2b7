#include "tests/platform/winsock/LatchedResolver.h"
#include "tests/platform/winsock/WinsockTest.h"
#include "tests/support/EventLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>

namespace winsocktest {
namespace {

namespace wsk = platform::winsock;
using testing::AnyOf;
using testing::IsEmpty;

// The library loaded but not started; whatever a test starts is stopped again at its end.
class StartupTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ws.Complete()); }
    void TearDown() override
    {
        while (ws.WSACleanup() == 0) {
        }
    }

    // True while the library is started: only then can a socket be had.
    bool IsStarted()
    {
        const wsk::SOCKET socket = ws.socket(wsk::kAF_INET, wsk::kSOCK_STREAM, 0);
        if (socket == wsk::kINVALID_SOCKET) {
            EXPECT_EQ(ws.WSAGetLastError(), wsk::kWSANOTINITIALISED);
            return false;
        }
        ws.closesocket(socket);
        return true;
    }

    Winsock ws;
};

bool Terminated(const char* text, std::size_t size)
{
    return std::find(text, text + size, '\0') != text + size;
}

TEST_F(StartupTest, VersionOneOneIsGrantedToEveryCallerAskingForItOrLater)
{
    struct Case {
        wsk::WORD requested; // low byte major, high byte minor
        int result;
    };
    const Case cases[] = {
        {0x0101, 0},                       // 1.1
        {0x0201, 0},                       // 1.2
        {0x0002, 0},                       // 2.0
        {0x0202, 0},                       // 2.2
        {0x0001, wsk::kWSAVERNOTSUPPORTED}, // 1.0
        {0x0100, wsk::kWSAVERNOTSUPPORTED}, // 0.1
        {0x0000, wsk::kWSAVERNOTSUPPORTED},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << "version 0x" << std::hex << row.requested);
        wsk::WSADATA data;
        std::memset(&data, 0x5A, sizeof data);
        ASSERT_EQ(ws.WSAStartup(row.requested, &data), row.result);
        if (row.result == 0) {
            EXPECT_EQ(data.wVersion, 0x0101);
            EXPECT_EQ(data.wHighVersion, 0x0101);
            EXPECT_TRUE(Terminated(data.szDescription, sizeof data.szDescription));
            EXPECT_NE(data.szDescription[0], '\0');
            EXPECT_TRUE(Terminated(data.szSystemStatus, sizeof data.szSystemStatus));
            EXPECT_TRUE(IsStarted());
            EXPECT_EQ(ws.WSACleanup(), 0);
        }
        // A refused startup counts for nothing: no cleanup is owed.
        EXPECT_FALSE(IsStarted());
    }
}

TEST_F(StartupTest, TheStartupRecordHasTheVersionOneOneLayout)
{
    EXPECT_EQ(offsetof(wsk::WSADATA, wVersion), 0u);
    EXPECT_EQ(offsetof(wsk::WSADATA, wHighVersion), 2u);
    EXPECT_EQ(offsetof(wsk::WSADATA, szDescription), 4u);
    EXPECT_EQ(offsetof(wsk::WSADATA, szSystemStatus), 261u);
    EXPECT_EQ(offsetof(wsk::WSADATA, iMaxSockets), 390u);
    EXPECT_EQ(offsetof(wsk::WSADATA, iMaxUdpDg), 392u);
    EXPECT_EQ(offsetof(wsk::WSADATA, lpVendorInfo), sizeof(void*) == 8 ? 400u : 396u);
    EXPECT_EQ(sizeof(wsk::WSADATA), sizeof(void*) == 8 ? 408u : 400u);
}

TEST_F(StartupTest, CallsBeforeStartupAreNotInitialised)
{
    char buffer[wsk::kMAXGETHOSTSTRUCT];
    const wsk::SOCKADDR_IN address{wsk::kAF_INET, ws.htons(25), {ws.inet_addr("127.0.0.1")}, {}};
    const auto* name = reinterpret_cast<const wsk::SOCKADDR*>(&address);
    struct Case {
        const char* call;
        std::function<bool()> fails; // true when the call gave its failure result
    };
    const Case cases[] = {
        {"socket", [&] { return ws.socket(wsk::kAF_INET, wsk::kSOCK_STREAM, 0) == wsk::kINVALID_SOCKET; }},
        {"closesocket", [&] { return ws.closesocket(0x100) == wsk::kSOCKET_ERROR; }},
        {"connect", [&] { return ws.connect(0x100, name, sizeof address) == wsk::kSOCKET_ERROR; }},
        {"send", [&] { return ws.send(0x100, "x", 1, 0) == wsk::kSOCKET_ERROR; }},
        {"recv", [&] { return ws.recv(0x100, buffer, 1, 0) == wsk::kSOCKET_ERROR; }},
        {"WSAAsyncSelect", [&] { return ws.WSAAsyncSelect(0x100, 0x10000, 1025, 0x33) == wsk::kSOCKET_ERROR; }},
        {"WSAAsyncGetHostByName",
         [&] { return ws.WSAAsyncGetHostByName(0x10000, 1024, "localhost", buffer, sizeof buffer) == 0; }},
        {"WSACancelAsyncRequest", [&] { return ws.WSACancelAsyncRequest(1) == wsk::kSOCKET_ERROR; }},
        {"gethostname", [&] { return ws.gethostname(buffer, sizeof buffer) == wsk::kSOCKET_ERROR; }},
        {"WSACleanup", [&] { return ws.WSACleanup() == wsk::kSOCKET_ERROR; }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.call);
        ws.WSASetLastError(0);
        EXPECT_TRUE(row.fails());
        EXPECT_EQ(ws.WSAGetLastError(), wsk::kWSANOTINITIALISED);
    }
}

TEST_F(StartupTest, EveryStartupNeedsItsOwnCleanup)
{
    wsk::WSADATA data{};
    ASSERT_EQ(ws.WSAStartup(0x0101, &data), 0);
    ASSERT_EQ(ws.WSAStartup(0x0101, &data), 0);
    const wsk::SOCKET socket = ws.socket(wsk::kAF_INET, wsk::kSOCK_STREAM, 0);
    ASSERT_NE(socket, wsk::kINVALID_SOCKET);

    EXPECT_EQ(ws.WSACleanup(), 0);
    // Not the last cleanup: the library runs on and its socket is still open.
    EXPECT_EQ(ws.closesocket(socket), 0);
    EXPECT_TRUE(IsStarted());

    EXPECT_EQ(ws.WSACleanup(), 0);
    EXPECT_FALSE(IsStarted());
    EXPECT_EQ(ws.WSACleanup(), wsk::kSOCKET_ERROR);
    EXPECT_EQ(ws.WSAGetLastError(), wsk::kWSANOTINITIALISED);
}

class CleanupTest : public WinsockTest {};

TEST_F(CleanupTest, TheLastCleanupClosesEverySocketAndCancelsLookupsPostingNothing)
{
    testsupport::LoopbackListener listener;
    // Connected before notifications were asked for, so FD_CONNECT and FD_WRITE are queued at
    // once by WSAAsyncSelect; the event loop does not run before the cleanup.
    const wsk::SOCKET connected = ws.socket(wsk::kAF_INET, wsk::kSOCK_STREAM, 0);
    ASSERT_EQ(Connect(connected, "127.0.0.1", listener.Port()), 0) << "error " << LastError();
    PeerSocket peer(listener.Accept());
    ASSERT_TRUE(peer.IsOpen());
    ASSERT_EQ(ws.WSAAsyncSelect(connected, log.Window(), kSocketMessage, kAllEvents), 0);
    const wsk::SOCKET idle = ws.socket(wsk::kAF_INET, wsk::kSOCK_STREAM, 0);
    ASSERT_NE(idle, wsk::kINVALID_SOCKET);

    LatchedResolver resolver({0, "mail.example.test", {}, {ws.inet_addr("127.0.0.1")}});
    std::array<char, wsk::kMAXGETHOSTSTRUCT> buffer;
    buffer.fill('\x5A');
    const wsk::HANDLE lookup = ws.WSAAsyncGetHostByName(log.Window(), kLookupMessage, "mail.example.test",
                                                        buffer.data(), static_cast<int>(buffer.size()));
    ASSERT_NE(lookup, 0u);

    ASSERT_EQ(ws.WSACleanup(), 0);
    resolver.Open();
    ASSERT_TRUE(resolver.WaitUntilAnswered(1));
    testsupport::RunFor(std::chrono::milliseconds(300));

    EXPECT_THAT(log.Messages(), IsEmpty());
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](char byte) { return byte == '\x5A'; }));
    EXPECT_TRUE(peer.ReadToEndInBackground().get().closed);

    wsk::WSADATA data{};
    ASSERT_EQ(ws.WSAStartup(0x0101, &data), 0);
    for (const wsk::SOCKET closed : {connected, idle}) {
        EXPECT_EQ(ws.send(closed, "QUIT\r\n", 6, 0), wsk::kSOCKET_ERROR);
        EXPECT_EQ(LastError(), wsk::kWSAENOTSOCK);
        EXPECT_EQ(ws.closesocket(closed), wsk::kSOCKET_ERROR);
        EXPECT_EQ(LastError(), wsk::kWSAENOTSOCK);
    }
    EXPECT_EQ(ws.WSACancelAsyncRequest(lookup), wsk::kSOCKET_ERROR);
    EXPECT_THAT(LastError(), AnyOf(wsk::kWSAEALREADY, wsk::kWSAEINVAL));
}

} // namespace
} // namespace winsocktest
