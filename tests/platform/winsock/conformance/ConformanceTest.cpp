// The sockets library against the documented Windows Sockets 1.1 behaviour, one row per
// scenario, run alike on the project's library and on Wine's WSOCK32.DLL. What a row sees is
// written as a transcript of the calls' results and the notifications between them. A row
// that Wine departs from also names what Wine does; under Wine either is taken, and which one
// came is said, so that a change of Wine's shows.
#include "platform/winsock/Api.h"
#include "tests/platform/winsock/MessageLog.h"
#include "tests/platform/winsock/Winsock.h"
#include "tests/platform/winsock/conformance/Host.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Loopback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace conformance {
namespace {

using namespace std::chrono_literals;
namespace msg = platform::messages;
namespace ws = platform::winsock;
using winsocktest::SocketEvent;

constexpr msg::UINT kLookupMessage = msg::kUserMessage;
constexpr msg::UINT kSocketMessage = msg::kUserMessage + 1;
constexpr long kAllEvents = ws::kFD_READ | ws::kFD_WRITE | ws::kFD_CONNECT | ws::kFD_CLOSE;

std::string EventName(long event)
{
    switch (event) {
    case ws::kFD_READ: return "FD_READ";
    case ws::kFD_WRITE: return "FD_WRITE";
    case ws::kFD_CONNECT: return "FD_CONNECT";
    case ws::kFD_CLOSE: return "FD_CLOSE";
    default: return "FD_" + std::to_string(event);
    }
}

class Conformance : public testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(ws.Complete()) << "the library lacks an entry point of the interface";
        ws::WSADATA data{};
        ASSERT_EQ(ws.WSAStartup(0x0101, &data), 0);
    }

    void TearDown() override
    {
        for (const ws::SOCKET socket : opened_)
            ws.closesocket(socket);
        ws.WSACleanup();
    }

    ws::SOCKET Open()
    {
        const ws::SOCKET socket = ws.socket(ws::kAF_INET, ws::kSOCK_STREAM, 0);
        EXPECT_NE(socket, ws::kINVALID_SOCKET);
        EXPECT_EQ(ws.WSAAsyncSelect(socket, log.Window(), kSocketMessage, kAllEvents), 0);
        opened_.push_back(socket);
        return socket;
    }

    void Close(ws::SOCKET socket)
    {
        ws.closesocket(socket);
        std::erase(opened_, socket);
    }

    // "0", or "-1/<error>" for a call that failed.
    std::string Result(int result) const
    {
        return result == ws::kSOCKET_ERROR ? "-1/" + std::to_string(ws.WSAGetLastError()) : std::to_string(result);
    }

    std::string Connect(ws::SOCKET socket, std::uint16_t port)
    {
        ws::SOCKADDR_IN address{};
        address.sin_family = ws::kAF_INET;
        address.sin_port = ws.htons(port);
        address.sin_addr.s_addr = ws.inet_addr("127.0.0.1");
        return Result(ws.connect(socket, reinterpret_cast<const ws::SOCKADDR*>(&address), sizeof address));
    }

    std::size_t Count(ws::SOCKET socket, long event) const
    {
        const auto events = log.EventsOf(socket, kSocketMessage);
        return static_cast<std::size_t>(
            std::count_if(events.begin(), events.end(), [&](const SocketEvent& seen) { return seen.event == event; }));
    }

    bool WaitFor(ws::SOCKET socket, long event, std::size_t count = 1)
    {
        return testsupport::RunUntil([&] { return Count(socket, event) >= count; }, 10s);
    }

    // The notifications of the socket that came since the last call, then `step`.
    void Note(ws::SOCKET socket, const std::string& step)
    {
        const auto events = log.EventsOf(socket, kSocketMessage);
        for (; noted_ < events.size(); ++noted_)
            transcript_.push_back(EventName(events[noted_].event) + "(" + std::to_string(events[noted_].error) + ")");
        if (!step.empty())
            transcript_.push_back(step);
    }

    std::string Transcript() const
    {
        std::string text;
        for (const std::string& entry : transcript_)
            text += (text.empty() ? "" : " ") + entry;
        return text;
    }

    // A notifying socket connected to the listener, with FD_CONNECT and FD_WRITE noted.
    ws::SOCKET Connected(testsupport::LoopbackListener& listener, int& peer)
    {
        const ws::SOCKET socket = Open();
        Note(socket, "connect " + Connect(socket, listener.Port()));
        peer = listener.Accept();
        EXPECT_GE(peer, 0);
        EXPECT_TRUE(WaitFor(socket, ws::kFD_WRITE));
        Note(socket, "");
        return socket;
    }

    std::string Receive(ws::SOCKET socket, int size)
    {
        char buffer[64];
        return "recv " + Result(ws.recv(socket, buffer, size, 0));
    }

    // What the peer receives while the event loop runs: a library may send what it gathered
    // only when the thread is about to wait.
    std::string PeerReads(int peer, std::size_t count)
    {
        std::string got;
        testsupport::RunUntil([&] {
            got += testsupport::ReadAvailable(peer);
            return got.size() >= count;
        }, 10s);
        return got;
    }

    // Lets the library's late notifications in, for a row that shows none come.
    void Settle() { testsupport::RunFor(200ms); }

    winsocktest::Winsock ws;
    winsocktest::MessageLog log;

private:
    std::vector<ws::SOCKET> opened_;
    std::vector<std::string> transcript_;
    std::size_t noted_ = 0;
};

struct Row {
    const char* name;
    std::string (*run)(Conformance&);
    std::vector<std::string> documented;
    std::vector<std::string> wine; // empty where Wine does as documented
};

std::string RefusedConnect(Conformance& t)
{
    testsupport::RefusingPort refusing;
    const ws::SOCKET socket = t.Open();
    t.Note(socket, "connect " + t.Connect(socket, refusing.Port()));
    t.WaitFor(socket, ws::kFD_CONNECT);
    t.Settle();
    t.Note(socket, "");
    return t.Transcript();
}

std::string DataThenClose(Conformance& t)
{
    testsupport::LoopbackListener listener;
    int peer = -1;
    const ws::SOCKET socket = t.Connected(listener, peer);
    testsupport::WriteAll(peer, "hello");
    testsupport::CloseDescriptor(peer);
    t.WaitFor(socket, ws::kFD_READ);
    t.Note(socket, t.Receive(socket, 3));
    testsupport::RunUntil([&] { return t.Count(socket, ws::kFD_READ) >= 2 || t.Count(socket, ws::kFD_CLOSE) >= 1; }, 10s);
    t.Note(socket, t.Receive(socket, 2));
    t.WaitFor(socket, ws::kFD_CLOSE);
    t.Note(socket, t.Receive(socket, 2));
    t.Settle();
    t.Note(socket, "");
    return t.Transcript();
}

std::string Reset(Conformance& t)
{
    testsupport::LoopbackListener listener;
    int peer = -1;
    const ws::SOCKET socket = t.Connected(listener, peer);
    testsupport::CloseWithReset(peer);
    t.WaitFor(socket, ws::kFD_CLOSE);
    t.Note(socket, t.Receive(socket, 2));
    return t.Transcript();
}

std::string HalfClose(Conformance& t)
{
    testsupport::LoopbackListener listener;
    int peer = -1;
    const ws::SOCKET socket = t.Connected(listener, peer);
    testsupport::ShutdownWriting(peer);
    t.WaitFor(socket, ws::kFD_CLOSE);
    t.Note(socket, "send " + t.Result(t.ws.send(socket, "after", 5, 0)));
    t.Note(socket, "peer read " + t.PeerReads(peer, 5));
    testsupport::CloseDescriptor(peer);
    return t.Transcript();
}

std::string WriteAfterAFullBuffer(Conformance& t)
{
    testsupport::LoopbackListener listener(8, 4096);
    int peer = -1;
    const ws::SOCKET socket = t.Connected(listener, peer);
    const std::string chunk(65536, 'x');
    std::size_t sent = 0;
    int result = 0;
    while (sent < 64u * 1024 * 1024 && (result = t.ws.send(socket, chunk.data(), static_cast<int>(chunk.size()), 0)) > 0)
        sent += static_cast<std::size_t>(result);
    t.Note(socket, "send " + t.Result(result));
    const std::size_t writes = t.Count(socket, ws::kFD_WRITE);
    testsupport::RunUntil([&] {
        testsupport::ReadAvailable(peer);
        return t.Count(socket, ws::kFD_WRITE) > writes;
    }, 10s);
    testsupport::ReadAvailable(peer);
    t.Settle();
    t.Note(socket, "");
    testsupport::CloseDescriptor(peer);
    return t.Transcript();
}

// The answer to a look-up: its error, and what the record holds when there is one.
struct Answer {
    bool came = false;
    int error = 0;
    int length = 0;
};

Answer AwaitAnswer(Conformance& t, ws::HANDLE request, std::chrono::milliseconds limit = 10s)
{
    Answer answer;
    testsupport::RunUntil([&] {
        for (const msg::Message& message : t.log.Messages())
            if (message.Msg == kLookupMessage && message.WParam == request) {
                answer = {true, msg::HiWord(message.LParam), msg::LoWord(message.LParam)};
                return true;
            }
        return false;
    }, limit);
    return answer;
}

std::string LookupOfLocalhost(Conformance& t)
{
    alignas(ws::HOSTENT) char buffer[ws::kMAXGETHOSTSTRUCT] = {};
    const ws::HANDLE request = t.ws.WSAAsyncGetHostByName(t.log.Window(), kLookupMessage, "localhost", buffer, sizeof buffer);
    if (request == 0)
        return "refused " + std::to_string(t.ws.WSAGetLastError());
    const Answer answer = AwaitAnswer(t, request);
    if (!answer.came || answer.error != 0)
        return "error " + std::to_string(answer.error);
    ws::HOSTENT record;
    std::memcpy(&record, buffer, sizeof record);
    const bool inside = record.h_addr_list != nullptr && reinterpret_cast<char*>(record.h_addr_list) >= buffer &&
                        reinterpret_cast<char*>(record.h_addr_list) < buffer + sizeof buffer;
    std::string first = "none";
    if (inside && record.h_addr_list[0] != nullptr) {
        ws::IN_ADDR address{};
        std::memcpy(&address.s_addr, record.h_addr_list[0], 4);
        first = t.ws.inet_ntoa(address);
    }
    return "type " + std::to_string(record.h_addrtype) + " length " + std::to_string(record.h_length) +
           (inside ? " inside the buffer" : " outside the buffer") + " first " + first;
}

std::string LookupOfAMissingName(Conformance& t)
{
    char buffer[ws::kMAXGETHOSTSTRUCT];
    // Inside the tests' private network no name server answers.
    const ws::HANDLE request =
        t.ws.WSAAsyncGetHostByName(t.log.Window(), kLookupMessage, "no-such-host.invalid", buffer, sizeof buffer);
    const Answer answer = AwaitAnswer(t, request, 30s);
    return answer.error >= ws::kWSAHOST_NOT_FOUND && answer.error <= ws::kWSANO_DATA ? "not found"
                                                                                    : "error " + std::to_string(answer.error);
}

std::string LookupIntoTooSmallABuffer(Conformance& t)
{
    alignas(ws::HOSTENT) char buffer[ws::kMAXGETHOSTSTRUCT];
    const ws::HANDLE request = t.ws.WSAAsyncGetHostByName(t.log.Window(), kLookupMessage, "localhost", buffer, 16);
    if (request == 0)
        return "refused " + std::to_string(t.ws.WSAGetLastError());
    const Answer answer = AwaitAnswer(t, request);
    return "error " + std::to_string(answer.error) + (answer.length > 16 ? ", the size needed" : ", no size");
}

// A request that is cancelled is never answered; one that is too late to cancel is.
std::string CancelledLookup(Conformance& t)
{
    char buffer[ws::kMAXGETHOSTSTRUCT];
    const ws::HANDLE request = t.ws.WSAAsyncGetHostByName(t.log.Window(), kLookupMessage, "localhost", buffer, sizeof buffer);
    const int cancel = t.ws.WSACancelAsyncRequest(request);
    const bool answered = AwaitAnswer(t, request, 1s).came;
    if (cancel == 0)
        return answered ? "cancelled, answered" : "cancelled, not answered";
    return answered ? "too late, answered" : "too late, not answered";
}

std::string HandleReuse(Conformance& t)
{
    const ws::SOCKET first = t.ws.socket(ws::kAF_INET, ws::kSOCK_STREAM, 0);
    t.ws.closesocket(first);
    const ws::SOCKET second = t.ws.socket(ws::kAF_INET, ws::kSOCK_STREAM, 0);
    std::string seen = second == first ? "handle given again" : "new handle, closed one " + t.Result(t.ws.send(first, "x", 1, 0));
    t.ws.closesocket(second);
    return seen;
}

const Row kRows[] = {
    {"RefusedConnect", RefusedConnect, {"connect -1/10035 FD_CONNECT(10061)"}, {}},
    {"DataThenClose", DataThenClose,
     {"connect -1/10035 FD_CONNECT(0) FD_WRITE(0) FD_READ(0) recv 3 FD_READ(0) recv 2 FD_CLOSE(0) recv 0"}, {}},
    // Wine reports a reset as an orderly close.
    {"Reset", Reset, {"connect -1/10035 FD_CONNECT(0) FD_WRITE(0) FD_CLOSE(10054) recv -1/10054"},
     {"connect -1/10035 FD_CONNECT(0) FD_WRITE(0) FD_CLOSE(0) recv 0"}},
    {"HalfClose", HalfClose, {"connect -1/10035 FD_CONNECT(0) FD_WRITE(0) FD_CLOSE(0) send 5 peer read after"}, {}},
    {"WriteAfterAFullBuffer", WriteAfterAFullBuffer, {"connect -1/10035 FD_CONNECT(0) FD_WRITE(0) send -1/10035 FD_WRITE(0)"}, {}},
    {"LookupOfLocalhost", LookupOfLocalhost, {"type 2 length 4 inside the buffer first 127.0.0.1"}, {}},
    {"LookupOfAMissingName", LookupOfAMissingName, {"not found"}, {}},
    {"LookupIntoTooSmallABuffer", LookupIntoTooSmallABuffer, {"error 10055, the size needed"}, {}},
    // Wine says a request is cancelled and answers it all the same.
    {"CancelledLookup", CancelledLookup, {"cancelled, not answered", "too late, answered"}, {"cancelled, answered"}},
    // Windows may give a handle out again; the project's library never does, and Wine does at once.
    {"HandleReuse", HandleReuse, {"new handle, closed one -1/10038"}, {"handle given again"}},
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

class ConformanceRow : public Conformance, public testing::WithParamInterface<Row> {};

TEST_P(ConformanceRow, BehavesAsDocumented)
{
    const Row& row = GetParam();
    const std::string seen = row.run(*this);
    const auto among = [&](const std::vector<std::string>& outcomes) {
        return std::find(outcomes.begin(), outcomes.end(), seen) != outcomes.end();
    };
    if (UnderWine() && among(row.wine)) {
        std::cout << "[ known Wine difference ] " << row.name << ": " << seen << "\n";
        return;
    }
    EXPECT_TRUE(among(row.documented)) << row.name << " saw: " << seen << "\ndocumented: "
                                       << testing::PrintToString(row.documented);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ConformanceRow, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// inet_addr's forms: a, a.b, a.b.c and a.b.c.d, each part decimal, octal or hexadecimal.
TEST_F(Conformance, AddressTextsReadAsDocumented)
{
    const struct {
        const char* text;
        ws::u_long address; // network order, as it lies in memory here
    } rows[] = {
        {"127.0.0.1", 0x0100007F},
        {"127.1.2.3", 0x0302017F},
        {"0x7f.1", 0x0100007F},         // a.b: the last part fills three bytes
        {"1.2.3", 0x03000201},          // a.b.c: the last part fills two bytes
        {"010.0.0.1", 0x01000008},      // a leading zero is octal
        {"2130706433", 0x0100007F},     // one number for all four bytes
        {"256.1.1.1", ws::kINADDR_NONE}, // a part too large for its byte
        {"1.2.3.4.5", ws::kINADDR_NONE},
        {"a.b.c.d", ws::kINADDR_NONE},
        {"1.2.3.x", ws::kINADDR_NONE},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ws.inet_addr(row.text), row.address) << row.text;
}

} // namespace
} // namespace conformance
