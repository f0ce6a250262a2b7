#include "tests/platform/winsock/WinsockTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

namespace winsocktest {
namespace {

namespace wsk = platform::winsock;

using UnsupportedTest = WinsockTest;

TEST_F(UnsupportedTest, TheLibraryOffersTheOrdinalsOfTheTableAndNoOthers)
{
    for (unsigned ordinal = 0; ordinal <= 300; ++ordinal) {
        SCOPED_TRACE(ordinal);
        const bool listed = std::find(std::begin(wsk::kOrdinals), std::end(wsk::kOrdinals), ordinal) !=
                            std::end(wsk::kOrdinals);
        EXPECT_EQ(ws.EntryPoint(static_cast<std::uint16_t>(ordinal)) != nullptr, listed);
    }
}

TEST_F(UnsupportedTest, TheCallsNotOfferedFailCleanlyWhetherStartedOrNot)
{
    const wsk::SOCKET socket = ws.socket(wsk::kAF_INET, wsk::kSOCK_STREAM, 0);
    ASSERT_NE(socket, wsk::kINVALID_SOCKET);
    const wsk::SOCKADDR_IN address = Address("127.0.0.1", 25);
    const auto* name = reinterpret_cast<const wsk::SOCKADDR*>(&address);
    wsk::SOCKADDR_IN found{};
    auto* out = reinterpret_cast<wsk::SOCKADDR*>(&found);
    int length = sizeof found;
    char buffer[wsk::kMAXGETHOSTSTRUCT];
    int option = 0;
    int optionLength = sizeof option;
    wsk::u_int argument = 0;
    wsk::FDSET readable{1, {socket}};
    const wsk::TIMEVAL none{0, 0};
    const wsk::HWND window = log.Window();

    struct Case {
        const char* call;
        std::function<bool()> fails; // true when the call gave its failure result
    };
    const Case cases[] = {
        {"accept", [&] { return ws.accept(socket, out, &length) == wsk::kINVALID_SOCKET; }},
        {"bind", [&] { return ws.bind(socket, name, sizeof address) == wsk::kSOCKET_ERROR; }},
        {"getpeername", [&] { return ws.getpeername(socket, out, &length) == wsk::kSOCKET_ERROR; }},
        {"getsockopt",
         [&] {
             return ws.getsockopt(socket, 0xFFFF, 0x1007, reinterpret_cast<char*>(&option), &optionLength) ==
                    wsk::kSOCKET_ERROR;
         }},
        {"ioctlsocket", [&] { return ws.ioctlsocket(socket, 0x4004667F, &argument) == wsk::kSOCKET_ERROR; }},
        {"listen", [&] { return ws.listen(socket, 5) == wsk::kSOCKET_ERROR; }},
        {"recvfrom", [&] { return ws.recvfrom(socket, buffer, 8, 0, out, &length) == wsk::kSOCKET_ERROR; }},
        {"select", [&] { return ws.select(0, &readable, nullptr, nullptr, &none) == wsk::kSOCKET_ERROR; }},
        {"sendto", [&] { return ws.sendto(socket, "x", 1, 0, name, sizeof address) == wsk::kSOCKET_ERROR; }},
        {"setsockopt",
         [&] {
             return ws.setsockopt(socket, 0xFFFF, 0x0008, reinterpret_cast<const char*>(&option), sizeof option) ==
                    wsk::kSOCKET_ERROR;
         }},
        {"shutdown", [&] { return ws.shutdown(socket, 1) == wsk::kSOCKET_ERROR; }},
        {"gethostbyaddr", [&] { return ws.gethostbyaddr("\x7f\0\0\x01", 4, wsk::kAF_INET) == nullptr; }},
        {"gethostbyname", [&] { return ws.gethostbyname("localhost") == nullptr; }},
        {"getprotobyname", [&] { return ws.getprotobyname("tcp") == nullptr; }},
        {"getprotobynumber", [&] { return ws.getprotobynumber(6) == nullptr; }},
        {"getservbyname", [&] { return ws.getservbyname("smtp", "tcp") == nullptr; }},
        {"getservbyport", [&] { return ws.getservbyport(ws.htons(25), "tcp") == nullptr; }},
        {"WSAAsyncGetHostByAddr",
         [&] {
             return ws.WSAAsyncGetHostByAddr(window, 1024, "\x7f\0\0\x01", 4, wsk::kAF_INET, buffer, sizeof buffer) == 0;
         }},
        {"WSAAsyncGetProtoByNumber",
         [&] { return ws.WSAAsyncGetProtoByNumber(window, 1024, 6, buffer, sizeof buffer) == 0; }},
        {"WSAAsyncGetProtoByName",
         [&] { return ws.WSAAsyncGetProtoByName(window, 1024, "tcp", buffer, sizeof buffer) == 0; }},
        {"WSAAsyncGetServByPort",
         [&] { return ws.WSAAsyncGetServByPort(window, 1024, ws.htons(25), "tcp", buffer, sizeof buffer) == 0; }},
        {"WSAAsyncGetServByName",
         [&] { return ws.WSAAsyncGetServByName(window, 1024, "smtp", "tcp", buffer, sizeof buffer) == 0; }},
        {"WSASetBlockingHook", [&] { return ws.WSASetBlockingHook(nullptr) == nullptr; }},
    };
    for (const int error : {wsk::kWSAEOPNOTSUPP, wsk::kWSANOTINITIALISED}) {
        if (error == wsk::kWSANOTINITIALISED) {
            ASSERT_EQ(ws.WSACleanup(), 0);
        }
        for (const Case& row : cases) {
            SCOPED_TRACE(testing::Message() << row.call << ", expecting " << error);
            ws.WSASetLastError(0);
            EXPECT_TRUE(row.fails());
            EXPECT_EQ(LastError(), error);
        }
    }
}

TEST_F(UnsupportedTest, NoCallEverBlocksSoNoneIsThereToCancel)
{
    EXPECT_EQ(ws.WSAIsBlocking(), 0);
    EXPECT_EQ(ws.WSAUnhookBlockingHook(), 0);
    EXPECT_EQ(ws.WSACancelBlockingCall(), wsk::kSOCKET_ERROR);
    EXPECT_EQ(LastError(), wsk::kWSAEINVAL);

    ASSERT_EQ(ws.WSACleanup(), 0);
    EXPECT_EQ(ws.WSAUnhookBlockingHook(), wsk::kSOCKET_ERROR);
    EXPECT_EQ(LastError(), wsk::kWSANOTINITIALISED);
    EXPECT_EQ(ws.WSACancelBlockingCall(), wsk::kSOCKET_ERROR);
    EXPECT_EQ(LastError(), wsk::kWSANOTINITIALISED);
}

} // namespace
} // namespace winsocktest
