// bench_sieve_reader: one line of a ManageSieve server's literals, about 8 MB in all, read in
// the 4 KiB pieces the client takes from its socket, cut into few large literals or many small
// ones. A reader that goes on where it stopped takes the same time for each cutting; one that
// read the line from its start again on every piece grew with the square of the line.
#include "mail/ManageSieve/ResponseReader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace {

using mail::sieve::Line;
using mail::sieve::ResponseReader;

std::string LineOfLiterals(std::size_t count, std::size_t size)
{
    std::string wire;
    for (std::size_t i = 0; i < count; ++i)
        wire += "{" + std::to_string(size) + "}\r\n" + std::string(size, 'x') + " ";
    return wire + "\r\nOK\r\n";
}

void BM_LineOfLiterals(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::string wire = LineOfLiterals(count, 8'000'000 / count);
    constexpr std::size_t kPiece = 4096;
    for (auto _ : state) {
        ResponseReader reader;
        std::size_t lines = 0;
        Line line;
        for (std::size_t at = 0; at < wire.size(); at += kPiece) {
            reader.Feed(wire.data() + at, std::min(kPiece, wire.size() - at));
            while (reader.Next(line) == ResponseReader::Status::Line)
                ++lines;
        }
        if (lines != 2)
            state.SkipWithError(reader.Problem().c_str());
        benchmark::DoNotOptimize(line);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * wire.size()));
}
BENCHMARK(BM_LineOfLiterals)->Arg(2)->Arg(10)->Arg(100)->Arg(800)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
