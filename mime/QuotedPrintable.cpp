#include "mime/QuotedPrintable.h"

namespace mime {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
// RFC 2045, rule 5: the longest encoded line, a soft break's "=" counted.
constexpr std::int32_t kMostLine = 76;

bool StandsForItself(unsigned char byte)
{
    return (byte >= 33 && byte <= 60) || (byte >= 62 && byte <= 126);
}

// Writes one byte of the text, after a soft break when the line has no room for it; a line
// that ends after the byte may take it as its 76th character, one that goes on keeps that
// place for the break's "=".
char* WriteByte(unsigned char byte, bool lineEndsAfter, std::int32_t& column, char* next)
{
    const bool literal = StandsForItself(byte) || ((byte == ' ' || byte == '\t') && !lineEndsAfter);
    const std::int32_t width = literal ? 1 : 3;
    if (column + width > (lineEndsAfter ? kMostLine : kMostLine - 1)) {
        *next++ = '=';
        *next++ = '\r';
        *next++ = '\n';
        column = 0;
    }
    if (literal) {
        *next++ = static_cast<char>(byte);
    } else {
        *next++ = '=';
        *next++ = kHexDigits[byte >> 4];
        *next++ = kHexDigits[byte & 0x0F];
    }
    column += width;
    return next;
}

// Writes the first byte of `window` (or the CR LF that begins it) and takes it out. The
// window holds three bytes, or fewer at the end of the text, where a line ends after the last.
char* Step(unsigned char* window, std::size_t& size, bool end, std::int32_t& column, char* next)
{
    std::size_t taken = 1;
    if (size >= 2 && window[0] == '\r' && window[1] == '\n') {
        *next++ = '\r';
        *next++ = '\n';
        column = 0;
        taken = 2;
    } else {
        const bool lineEndsAfter = size == 1 ? end : size >= 3 && window[1] == '\r' && window[2] == '\n';
        next = WriteByte(window[0], lineEndsAfter, column, next);
    }
    for (std::size_t i = taken; i < size; ++i)
        window[i - taken] = window[i];
    size -= taken;
    return next;
}

} // namespace

std::size_t EncodeQuotedPrintable(const char* block, std::size_t count, QuotedPrintableState& state, char* out)
{
    char* next = out;
    unsigned char window[3] = {state.held[0], state.held[1], 0};
    std::size_t size = state.heldCount;
    for (std::size_t i = 0; i < count; ++i) {
        window[size++] = static_cast<unsigned char>(block[i]);
        while (size == 3)
            next = Step(window, size, false, state.column, next);
    }
    state.held[0] = window[0];
    state.held[1] = window[1];
    state.heldCount = static_cast<std::uint8_t>(size);
    return static_cast<std::size_t>(next - out);
}

std::size_t FinishQuotedPrintable(QuotedPrintableState& state, char* out)
{
    char* next = out;
    unsigned char window[3] = {state.held[0], state.held[1], 0};
    std::size_t size = state.heldCount;
    while (size > 0)
        next = Step(window, size, true, state.column, next);
    state = {};
    return static_cast<std::size_t>(next - out);
}

} // namespace mime
