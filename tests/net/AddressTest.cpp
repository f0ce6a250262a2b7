// The peer's address as the component stores it, and the server text as it is split.
#include "tests/net/SocketFixture.h"

#include "net/velasock/WinsockEntries.h"

#include <gtest/gtest.h>

#include <cstring>

namespace net {
namespace {

std::string Bytes(const void* data, std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; i < size; ++i)
        text += (i ? "," : "") + std::to_string(static_cast<const unsigned char*>(data)[i]);
    return text;
}

TEST_F(SocketTest, AddressAndPortAreStoredInNetworkOrder)
{
    socket.SetAddress("127.1.2.3");
    socket.SetPort(25);
    EXPECT_EQ(Bytes(&socket.PeerAddress.sin_addr, 4), "127,1,2,3");
    EXPECT_EQ(Bytes(&socket.PeerAddress.sin_port, 2), "0,25");
    EXPECT_EQ(socket.PeerAddress.sin_family, 2);
    EXPECT_EQ(socket.GetAddress(), "127.1.2.3");
    EXPECT_EQ(socket.Socket, platform::winsock::kINVALID_SOCKET) << "no connection is made";
}

TEST_F(SocketTest, AddressTextThatIsNoAddressMakesTheConnectFail)
{
    const char* const texts[] = {
        "mail.example.org",                      // not dotted
        "127.0.0.1.000000000000000000000000001", // longer than the address buffer
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        socket.CreateSocket();
        socket.SetAddress(text);
        socket.SetPort(25);
        EXPECT_EQ(socket.GetAddress(), "255.255.255.255");
        socket.Connect();
        EXPECT_EQ(socket.LastError, platform::winsock::kWSAEADDRNOTAVAIL);
        socket.Close();
    }
}

TEST_F(SocketTest, LongestAddressTextThatFitsIsStillRead)
{
    // 31 characters: leading zeros are allowed in each part of a dotted address.
    const std::string text = "127.0.0.00000000000000000000001";
    ASSERT_EQ(text.size(), 31u);
    socket.SetAddress(text);
    EXPECT_EQ(socket.GetAddress(), "127.0.0.1");
}

TEST(SetServer, FirstCharacterDecidesBetweenAddressAndHostName)
{
    TVelaSocket socket;
    const struct {
        const char* text;
        const char* address;
        const char* host;
    } steps[] = {
        {"127.0.0.2", "127.0.0.2", ""},
        {"mail.example.org", "", "mail.example.org"},
        {"", "", "mail.example.org"}, // empty: the last server stays
        {"3com.example.org", "3com.example.org", ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.text);
        socket.SetServer(step.text);
        EXPECT_EQ(socket.ServerText, step.text);
        EXPECT_EQ(socket.ServerAddress, step.address);
        EXPECT_EQ(socket.ServerHost, step.host);
    }
}

TEST_F(SocketTest, TheCertificateMustNameTheAddressConnectedToOrTheHostNameGiven)
{
    const struct {
        const char* server;
        const char* address; // the identity's address bytes; empty for a host name
        const char* host;
    } cases[] = {
        {"127.0.0.1", "127,0,0,1", ""},
        // The resolver's other forms of the same address.
        {"127.1", "127,0,0,1", ""},
        {"2130706433", "127,0,0,1", ""},
        {"0x7f.1", "127,0,0,1", ""},
        {"0177.0.0.1", "127,0,0,1", ""},
        {"127.0.0.00000000000000000000001", "127,0,0,1", ""},
        {"localhost", "", "localhost"},
        {"mail.example.org", "", "mail.example.org"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        socket.SetServer(c.server);
        // As a mail client connects: to a given address, or to the one its look-up found.
        if (!socket.ServerAddress.empty())
            socket.SetAddress(socket.ServerAddress);
        else
            socket.PeerAddress.sin_addr.s_addr = Winsock().inet_addr("127.0.0.3");
        const ServerIdentity identity = socket.PeerIdentity();
        EXPECT_EQ(identity.IsAddress(), *c.address != '\0');
        EXPECT_EQ(identity.Name(), c.host);
        if (identity.IsAddress()) {
            const std::uint32_t bytes = identity.AddressBytes();
            EXPECT_EQ(Bytes(&bytes, 4), c.address);
        }
    }
}

TEST_F(SocketTest, LocalHostNameIsTheSystemsName)
{
    socket.LastError = 4242;
    const std::string name = socket.GetLocalHostName();
    EXPECT_FALSE(name.empty());
    char expected[256] = {};
    ASSERT_EQ(Winsock().gethostname(expected, sizeof expected), 0);
    EXPECT_EQ(name, expected);
    EXPECT_NE(socket.LastError, 4242) << "set from the library's error after every call";
}

TEST_F(SocketTest, LocalAddressIsThatOfTheConnectionAndEmptyWithoutOne)
{
    EXPECT_EQ(socket.GetLocalAddress(), "");
    RecordingSocket unconnected;
    unconnected.CreateSocket();
    ASSERT_EQ(unconnected.LastError, 0);
    EXPECT_EQ(unconnected.GetLocalAddress(), "") << "a socket not yet connected has no address";

    testsupport::LoopbackListener listener;
    const int peer = ConnectToPeer(listener);
    ASSERT_GE(peer, 0);
    socket.LastError = 4242;
    EXPECT_EQ(socket.GetLocalAddress(), "127.0.0.1");
    EXPECT_EQ(socket.LastError, 4242);
    testsupport::CloseDescriptor(peer);
}

} // namespace
} // namespace net
