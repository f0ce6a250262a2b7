#include "platform/winsock/Faults.h"
#include "tests/platform/winsock/ScopedSeam.h"
#include "tests/platform/winsock/WinsockTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace winsocktest {
namespace {

namespace wsk = platform::winsock;
using testing::ElementsAre;
using testing::IsEmpty;

using ConnectTest = WinsockTest;

TEST_F(ConnectTest, AddressesThatNameNoPeerAreRefusedWithoutASystemCall)
{
    // Should connect reach the system after all, it fails there without reaching the kernel.
    std::vector<wsk::HostCall> calls;
    ScopedSeam faults(wsk::SetFaults, [&](wsk::HostCall call) {
        if (call != wsk::HostCall::Connect)
            return 0;
        calls.push_back(call);
        return EACCES;
    });
    struct Case {
        const char* what;
        wsk::SOCKADDR_IN address;
        int length;
        int error;
    };
    const Case cases[] = {
        {"any address", Address("0.0.0.0", 25), 16, wsk::kWSAEADDRNOTAVAIL},
        {"broadcast", Address("255.255.255.255", 25), 16, wsk::kWSAEADDRNOTAVAIL},
        {"port 0", Address("127.0.0.1", 0), 16, wsk::kWSAEADDRNOTAVAIL},
        {"short record", Address("127.0.0.1", 25), 8, wsk::kWSAEFAULT},
        {"IPv6 family", {23, ws.htons(25), {ws.inet_addr("127.0.0.1")}, {}}, 16, wsk::kWSAEAFNOSUPPORT},
    };
    for (const bool notifying : {false, true}) {
        for (const Case& row : cases) {
            SCOPED_TRACE(testing::Message() << row.what << (notifying ? ", notifying" : ", blocking"));
            const wsk::SOCKET socket =
                notifying ? OpenNotifyingSocket() : ws.socket(wsk::kAF_INET, wsk::kSOCK_STREAM, 0);
            EXPECT_EQ(ws.connect(socket, reinterpret_cast<const wsk::SOCKADDR*>(&row.address), row.length),
                      wsk::kSOCKET_ERROR);
            EXPECT_EQ(LastError(), row.error);
            EXPECT_EQ(ws.connect(socket, nullptr, 16), wsk::kSOCKET_ERROR);
            EXPECT_EQ(LastError(), wsk::kWSAEFAULT);
        }
    }
    EXPECT_THAT(calls, IsEmpty());
}

TEST_F(ConnectTest, ASecondConnectIsInvalidWhilePendingAndRefusedOnceConnected)
{
    testsupport::LoopbackListener listener;
    const wsk::SOCKET socket = OpenNotifyingSocket();
    ASSERT_EQ(Connect(socket, "127.0.0.1", listener.Port()), wsk::kSOCKET_ERROR);
    ASSERT_EQ(LastError(), wsk::kWSAEWOULDBLOCK);
    // The outcome is not known before the event loop runs, however soon the system knew it.
    EXPECT_EQ(Connect(socket, "127.0.0.1", listener.Port()), wsk::kSOCKET_ERROR);
    EXPECT_EQ(LastError(), wsk::kWSAEINVAL);

    ASSERT_TRUE(WaitForEvents(socket, wsk::kFD_CONNECT));
    EXPECT_EQ(EventsOf(socket)[0], (SocketEvent{wsk::kFD_CONNECT, 0}));
    EXPECT_EQ(Connect(socket, "127.0.0.1", listener.Port()), wsk::kSOCKET_ERROR);
    EXPECT_EQ(LastError(), wsk::kWSAEISCONN);
}

TEST_F(ConnectTest, AfterARefusedConnectTheSameSocketMayConnectAgain)
{
    testsupport::RefusingPort refusing;
    testsupport::LoopbackListener listener;

    const wsk::SOCKET notifying = OpenNotifyingSocket();
    ASSERT_EQ(Connect(notifying, "127.0.0.1", refusing.Port()), wsk::kSOCKET_ERROR);
    ASSERT_TRUE(WaitForEvents(notifying, wsk::kFD_CONNECT));
    EXPECT_EQ(Connect(notifying, "127.0.0.1", listener.Port()), wsk::kSOCKET_ERROR);
    EXPECT_EQ(LastError(), wsk::kWSAEWOULDBLOCK);
    ASSERT_TRUE(WaitForEvents(notifying, wsk::kFD_CONNECT, 2));
    EXPECT_THAT(EventsOf(notifying), ElementsAre(SocketEvent{wsk::kFD_CONNECT, wsk::kWSAECONNREFUSED},
                                                 SocketEvent{wsk::kFD_CONNECT, 0}, SocketEvent{wsk::kFD_WRITE, 0}));

    const wsk::SOCKET blocking = ws.socket(wsk::kAF_INET, wsk::kSOCK_STREAM, 0);
    ASSERT_EQ(Connect(blocking, "127.0.0.1", refusing.Port()), wsk::kSOCKET_ERROR);
    EXPECT_EQ(LastError(), wsk::kWSAECONNREFUSED);
    EXPECT_EQ(Connect(blocking, "127.0.0.1", listener.Port()), 0) << "error " << LastError();
}

TEST_F(ConnectTest, WhatTheNetworkAnswersComesAsFDConnectOrFromABlockingConnect)
{
    testsupport::LoopbackListener listener; // never reached: the seam answers first
    const struct {
        int hostErrno;
        int error;
    } cases[] = {
        {ENETUNREACH, wsk::kWSAENETUNREACH},
        {EHOSTUNREACH, wsk::kWSAEHOSTUNREACH},
        {ETIMEDOUT, wsk::kWSAETIMEDOUT},
        {ECONNREFUSED, wsk::kWSAECONNREFUSED},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.error);
        ScopedSeam faults(wsk::SetFaults, [&](wsk::HostCall call) {
            return call == wsk::HostCall::Connect ? row.hostErrno : 0;
        });

        const wsk::SOCKET notifying = OpenNotifyingSocket();
        ASSERT_EQ(Connect(notifying, "127.0.0.1", listener.Port()), wsk::kSOCKET_ERROR);
        EXPECT_EQ(LastError(), wsk::kWSAEWOULDBLOCK);
        ASSERT_TRUE(WaitForEvents(notifying, wsk::kFD_CONNECT));
        EXPECT_THAT(EventsOf(notifying), ElementsAre(SocketEvent{wsk::kFD_CONNECT, row.error}));

        const wsk::SOCKET blocking = ws.socket(wsk::kAF_INET, wsk::kSOCK_STREAM, 0);
        EXPECT_EQ(Connect(blocking, "127.0.0.1", listener.Port()), wsk::kSOCKET_ERROR);
        EXPECT_EQ(LastError(), row.error);
    }
}

} // namespace
} // namespace winsocktest
