// Fuzz target for the reading of a ManageSieve server's bytes: any input, cut into pieces in a
// way the input itself picks, must give the same lines, the same end and the same problem as
// the input in one piece, within the reader's limits, each byte looked at once; and every line
// that is a response must read as one. Built for libFuzzer with clang, and run over its corpus
// and mutations of it by the test suite.
#include "mail/ManageSieve/ResponseReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using mail::sieve::Line;
using mail::sieve::ResponseReader;
using mail::sieve::Token;

struct Outcome {
    std::vector<Line> lines;
    ResponseReader::Status end = ResponseReader::Status::NeedMore;
    std::string problem;
    std::size_t examined = 0;
};

// Takes every line the reader has; true while it can read on.
bool Drain(ResponseReader& reader, Outcome& outcome)
{
    Line line;
    while ((outcome.end = reader.Next(line)) == ResponseReader::Status::Line)
        outcome.lines.push_back(line);
    return outcome.end != ResponseReader::Status::Bad;
}

Outcome Read(const char* bytes, std::size_t size, std::uint32_t cutting)
{
    ResponseReader reader;
    Outcome outcome;
    std::size_t at = 0;
    while (at < size) {
        // Mostly small pieces, now and then a large one.
        cutting = cutting * 1103515245u + 12345u;
        const std::size_t piece = (cutting >> 16) % 8 == 0 ? 1 + (cutting >> 8) % 4096 : 1 + (cutting >> 16) % 16;
        const std::size_t count = piece < size - at ? piece : size - at;
        reader.Feed(bytes + at, count);
        at += count;
        if (!Drain(reader, outcome))
            break;
    }
    outcome.problem = reader.Problem();
    outcome.examined = reader.Examined();
    return outcome;
}

bool IsAtomByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte != 0x7F && c != '(' && c != ')' && c != '{' && c != '"' && c != '\\';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto* bytes = reinterpret_cast<const char*>(data);
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;

    const Outcome whole = Read(bytes, size, 0);
    const Outcome cut = Read(bytes, size, hash);
    if (whole.lines != cut.lines || whole.end != cut.end || whole.problem != cut.problem)
        std::abort();
    if (whole.examined > size || (whole.end != ResponseReader::Status::Bad && whole.examined != size))
        std::abort();
    if ((whole.end == ResponseReader::Status::Bad) == whole.problem.empty())
        std::abort();

    std::size_t responseBytes = 0;
    for (const Line& line : whole.lines) {
        for (const Token& token : line) {
            responseBytes += token.text.size();
            if (token.kind == Token::Kind::Atom) {
                if (token.text.empty() || token.text.size() > ResponseReader::kMaxLine)
                    std::abort();
                for (const char c : token.text)
                    if (!IsAtomByte(c))
                        std::abort();
            }
            if ((token.kind == Token::Kind::Open || token.kind == Token::Kind::Close) && !token.text.empty())
                std::abort();
            if (token.text.size() > ResponseReader::kMaxLiteral + ResponseReader::kMaxLine)
                std::abort();
        }
        if (responseBytes > ResponseReader::kMaxResponse)
            std::abort();
        mail::sieve::Response response;
        if (mail::sieve::ReadResponse(line, response)) {
            responseBytes = 0;
            for (const char c : response.code)
                if (c >= 'a' && c <= 'z')
                    std::abort();
        }
    }
    return 0;
}
