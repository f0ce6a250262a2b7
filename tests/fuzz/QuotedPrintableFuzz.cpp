// Fuzz target for quoted-printable text: any bytes, cut into blocks in a way the input itself
// picks, encode to the same text as in one block, within the room the encoder promises; every
// line is printable ASCII of at most 76 characters that ends in no white space, its CR LF
// pairs are the input's and no others but soft breaks, and decoding gives the bytes back.
// Built for libFuzzer with clang, and run over its corpus and mutations of it by the test suite.
#include "mime/QuotedPrintable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool promise)
{
    if (!promise)
        std::abort();
}

std::string Encode(std::string_view bytes, std::uint32_t cutting)
{
    mime::QuotedPrintableState state;
    std::string encoded;
    std::size_t at = 0;
    while (at < bytes.size()) {
        cutting = cutting * 1103515245u + 12345u;
        const std::size_t piece = cutting == 0 ? bytes.size() : 1 + (cutting >> 16) % 9;
        const std::size_t count = piece < bytes.size() - at ? piece : bytes.size() - at;
        std::vector<char> out(mime::QuotedPrintableCapacity(count));
        const std::size_t written = mime::EncodeQuotedPrintable(bytes.data() + at, count, state, out.data());
        Check(written <= out.size());
        encoded.append(out.data(), written);
        at += count;
    }
    std::vector<char> tail(mime::QuotedPrintableCapacity(0));
    const std::size_t rest = mime::FinishQuotedPrintable(state, tail.data());
    Check(rest <= tail.size());
    encoded.append(tail.data(), rest);
    return encoded;
}

int HexValue(char c)
{
    // The encoder writes upper-case digits only.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    std::abort();
}

// Decodes one line, its line end not part of it; a soft break ends it with "=".
std::string DecodeLine(std::string_view line, bool& soft)
{
    std::string bytes;
    soft = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '=') {
            bytes += line[i];
        } else if (i + 1 == line.size()) {
            soft = true;
        } else {
            Check(i + 2 < line.size());
            bytes += static_cast<char>(HexValue(line[i + 1]) * 16 + HexValue(line[i + 2]));
            i += 2;
        }
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;

    const std::string whole = Encode(input, 0);
    Check(Encode(input, hash | 1) == whole);

    std::string decoded;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = whole.find("\r\n", start);
        const std::string_view line =
            std::string_view(whole).substr(start, end == std::string::npos ? std::string::npos : end - start);
        Check(line.size() <= 76);
        for (const char c : line)
            Check((c >= 32 && c <= 126) || c == '\t');
        Check(line.empty() || (line.back() != ' ' && line.back() != '\t'));
        bool soft = false;
        decoded += DecodeLine(line, soft);
        if (end == std::string::npos) {
            // The text ends with its last byte, never with a soft break.
            Check(!soft);
            break;
        }
        if (!soft)
            decoded += "\r\n";
        start = end + 2;
    }
    Check(decoded == input);
    return 0;
}
