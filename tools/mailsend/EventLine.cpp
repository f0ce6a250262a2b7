#include "tools/mailsend/EventLine.h"

#include "platform/ansi/Ansi.h"
#include "platform/ansi/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tools::mailsend {
namespace {

// A Windows-1252 byte takes at most three bytes in UTF-8; an escape takes two.
constexpr std::size_t kMostPerByte = 3;
// What the sixteen-byte steps may store past the end of what they copy.
constexpr std::size_t kSlack = 16;
// Four digits more than an int can have in decimal, and its sign.
constexpr std::size_t kMostCode = 16;

std::string_view Shown(std::string_view name)
{
    return name.empty() ? std::string_view("?") : name;
}

bool IsHigh(char c)
{
    return static_cast<unsigned char>(c) >= 0x80;
}

bool NeedsCare(char c)
{
    return IsHigh(c) || c == '\\' || c == '\r' || c == '\n';
}

} // namespace

// Sixteen bytes at a time where the processor has SSE2, then eight.
std::size_t CopyPlainRun(const char* text, std::size_t size, char* out)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    const auto hasZeroByte = [](std::uint64_t word) { return (word - kOnes) & ~word & kHighBits; };
    std::size_t i = 0;
#if defined(__SSE2__)
    if (size >= 16) {
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        // One bit for each byte that needs care; the high bit of a byte of 0x80 and above
        // counts like a match.
        const auto copyAndFind = [&](std::size_t at) {
            const __m128i piece = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), piece);
            const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(piece, backslash),
                                                 _mm_or_si128(_mm_cmpeq_epi8(piece, cr), _mm_cmpeq_epi8(piece, lf)));
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(special, piece)));
        };
        for (; i + 16 <= size; i += 16) {
            if (const unsigned hits = copyAndFind(i); hits != 0)
                return i + static_cast<std::size_t>(__builtin_ctz(hits));
        }
        if (i == size)
            return size;
        // The last sixteen bytes, overlapping what was copied already, instead of a byte at a
        // time: a base64 line ends three bytes past a multiple of sixteen.
        const std::size_t last = size - 16;
        if (const unsigned hits = copyAndFind(last) >> (i - last); hits != 0)
            return i + static_cast<std::size_t>(__builtin_ctz(hits));
        return size;
    }
#endif
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + i, 8);
        std::memcpy(out + i, &word, 8);
        if ((word & kHighBits) != 0 || hasZeroByte(word ^ (kOnes * '\\')) != 0 ||
            hasZeroByte(word ^ (kOnes * '\r')) != 0 || hasZeroByte(word ^ (kOnes * '\n')) != 0)
            break;
    }
    for (; i < size && !NeedsCare(text[i]); ++i)
        out[i] = text[i];
    return i;
}

namespace {

// Writes the text in UTF-8 with backslash, CR and LF escaped; `out` has kMostPerByte bytes for
// each byte of the text and kSlack more.
char* WriteEscapedText(char* out, std::string_view text)
{
    // Whether a text with a high byte is UTF-8 is asked once, when the first one comes: a
    // send of a large attachment prints millions of plain ASCII lines, which never ask.
    int utf8 = -1;
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const std::size_t plain = CopyPlainRun(text.data() + i, size - i, out);
        out += plain;
        i += plain;
        if (i == size)
            break;
        const char c = text[i];
        if (IsHigh(c)) {
            if (utf8 < 0)
                utf8 = platform::ansi::IsUtf8(text) ? 1 : 0;
            std::size_t end = i + 1;
            while (end < size && IsHigh(text[end]))
                ++end;
            const std::string_view run = text.substr(i, end - i);
            if (utf8 == 1) {
                out = std::copy(run.begin(), run.end(), out);
            } else {
                const std::string converted = platform::ansi::ToUtf8(run);
                out = std::copy(converted.begin(), converted.end(), out);
            }
            i = end;
            continue;
        }
        *out++ = '\\';
        *out++ = c == '\r' ? 'r' : c == '\n' ? 'n' : '\\';
        ++i;
    }
    return out;
}

} // namespace

std::size_t EventLineRoom(std::string_view kind, std::string_view name, std::size_t textSize)
{
    return kind.size() + Shown(name).size() + kMostCode + 3 + kMostPerByte * textSize + 1 + kSlack;
}

char* WriteEventLine(char* at, std::string_view kind, int code, std::string_view name, std::string_view text)
{
    const std::string_view shown = Shown(name);
    at = std::copy(kind.begin(), kind.end(), at);
    *at++ = ' ';
    at = std::to_chars(at, at + kMostCode, code).ptr;
    *at++ = ' ';
    at = std::copy(shown.begin(), shown.end(), at);
    *at++ = ' ';
    at = WriteEscapedText(at, text);
    *at++ = '\n';
    return at;
}

void AppendEventLine(std::string& out, std::string_view kind, int code, std::string_view name,
                     std::string_view text)
{
    const std::size_t start = out.size();
    out.resize(start + EventLineRoom(kind, name, text.size()));
    char* end = WriteEventLine(out.data() + start, kind, code, name, text);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

void AppendEscapedText(std::string& out, std::string_view text)
{
    const std::size_t start = out.size();
    out.resize(start + kMostPerByte * text.size() + kSlack);
    char* end = WriteEscapedText(out.data() + start, text);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

} // namespace tools::mailsend
