// What one line of a long send costs through the socket component: the mail sender pumps the
// message queue and hands the library one base64 line of 78 bytes at a time. The plain
// socket writing the same bytes in 64 KiB pieces is the floor to compare with.
//
// Run inside a private network namespace (scripts/bench.sh does).
#include "bench/LoopbackSink.h"
#include "net/velasock/VelaSocket.h"
#include "platform/messages/MessageQueue.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <sys/resource.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace {

constexpr std::size_t kBytesPerIteration = 8 << 20;
const std::string kLine = std::string(76, 'Q') + "\r\n";

long PeakResidentKilobytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void SendLines(net::TVelaSocket& socket, std::size_t total)
{
    for (std::size_t sent = 0; sent < total; sent += kLine.size()) {
        std::size_t done = 0;
        while (done < kLine.size()) {
            platform::messages::ProcessMessages();
            const int accepted = socket.Send(kLine.data() + done, static_cast<int>(kLine.size() - done));
            if (socket.LastError != 0)
                throw std::runtime_error("send failed");
            if (accepted == 0)
                platform::messages::WaitMessage();
            done += static_cast<std::size_t>(accepted);
        }
    }
}

void ConnectComponent(net::TVelaSocket& socket, const LoopbackSink& sink)
{
    if (!socket.StartWinsock())
        throw std::runtime_error("the sockets library does not start");
    bool connected = false;
    socket.OnConnect = [&](platform::component::TComponent*) { connected = socket.LastError == 0; };
    socket.CreateSocket();
    socket.SetAddress("127.0.0.1");
    socket.SetPort(sink.Port());
    socket.Connect();
    while (!connected) {
        platform::messages::ProcessMessages();
        if (!connected)
            platform::messages::WaitMessage();
    }
    socket.OnConnect = nullptr;
}

void ComponentLines(benchmark::State& state)
{
    LoopbackSink sink;
    net::TVelaSocket socket;
    ConnectComponent(socket, sink);
    for (auto _ : state)
        SendLines(socket, kBytesPerIteration);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytesPerIteration));
    socket.Close();
}
BENCHMARK(ComponentLines)->Unit(benchmark::kMillisecond);

// A peer that reads slowly keeps the library's buffer from ever emptying; the memory that
// the send takes must not grow with what is sent.
void ComponentLinesToASlowPeer(benchmark::State& state)
{
    LoopbackSink sink(true);
    net::TVelaSocket socket;
    ConnectComponent(socket, sink);
    const long before = PeakResidentKilobytes();
    for (auto _ : state)
        SendLines(socket, 4 * kBytesPerIteration);
    state.counters["peak_growth_kB"] = static_cast<double>(PeakResidentKilobytes() - before);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 4 * kBytesPerIteration));
    socket.Close();
}
BENCHMARK(ComponentLinesToASlowPeer)->Unit(benchmark::kMillisecond)->Iterations(1);

void PlainSocketBlocks(benchmark::State& state)
{
    LoopbackSink sink;
    const int connection = sink.ConnectPlainly();
    std::string block;
    while (block.size() + kLine.size() <= 64 * 1024)
        block += kLine;
    for (auto _ : state) {
        for (std::size_t sent = 0; sent < kBytesPerIteration; sent += block.size())
            if (!LoopbackSink::WriteAll(connection, block))
                throw std::runtime_error("send to the sink failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytesPerIteration));
    ::close(connection);
}
BENCHMARK(PlainSocketBlocks)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
