#include "mail/Inetmail/OutgoingLines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mail {

// This runs for every line of a message, and most lines hold neither: sixteen bytes at a time
// where the processor has SSE2, eight otherwise.
bool CopyLine(const char* text, std::size_t count, char* out)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    if (count >= 16) {
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        int hits = 0;
        const auto copyAndFind = [&](std::size_t at) {
            const __m128i piece = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), piece);
            hits |= _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(piece, cr), _mm_cmpeq_epi8(piece, lf)));
        };
        for (; i + 16 <= count; i += 16)
            copyAndFind(i);
        // The rest as the last sixteen bytes, which overlap what was copied already: a base64
        // line is four bytes past a multiple of sixteen.
        if (i < count)
            copyAndFind(count - 16);
        return hits != 0;
    }
#endif
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    const auto hasZeroByte = [](std::uint64_t word) { return (word - kOnes) & ~word & kHighBits; };
    std::uint64_t words = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + i, 8);
        std::memcpy(out + i, &word, 8);
        words |= hasZeroByte(word ^ (kOnes * '\r')) | hasZeroByte(word ^ (kOnes * '\n'));
    }
    for (; i < count; ++i) {
        out[i] = text[i];
        words |= static_cast<std::uint64_t>(text[i] == '\r' || text[i] == '\n');
    }
    return words != 0;
}

OutgoingLines::OutgoingLines(std::size_t capacity)
    : bytes_(std::make_unique_for_overwrite<char[]>(capacity)), capacity_(capacity)
{
}

void OutgoingLines::Append(const char* text, std::size_t count, bool dotFirst, bool oneLine)
{
    count = std::min(count, kMostLine);
    char* out = bytes_.get() + size_;
    if (dotFirst)
        *out++ = '.';
    if (oneLine)
        std::memcpy(out, text, count);
    else if (CopyLine(text, count, out))
        std::replace_if(out, out + count, [](char c) { return c == '\r' || c == '\n'; }, ' ');
    out[count] = '\r';
    out[count + 1] = '\n';
    size_ = static_cast<std::size_t>(out + count + 2 - bytes_.get());
}

void OutgoingLines::swap(OutgoingLines& other) noexcept
{
    std::swap(bytes_, other.bytes_);
    std::swap(capacity_, other.capacity_);
    std::swap(size_, other.size_);
    std::swap(held_, other.held_);
}

} // namespace mail
