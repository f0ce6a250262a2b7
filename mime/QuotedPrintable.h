#pragma once

#include <cstddef>
#include <cstdint>

// Quoted-printable text (RFC 2045, section 6.7). The text's CR LF pairs are its line breaks
// and stay CR LF (rule 4); a CR or LF on its own is a byte of the text like any other and is
// written "=0D" or "=0A". The bytes 33 to 60 and 62 to 126 stand for themselves, and so do
// space and tab inside a line; at the end of a line, or of the text, they are written "=20"
// and "=09", so that no line ends in white space. Every other byte is "=" and two upper-case
// hexadecimal digits. A line is broken with a soft break ("=" CR LF) only where it would
// grow past 76 characters, so no line, its "=" counted, is longer than that.
namespace mime {

// Where an encoded text stands between two blocks: the current output line's length, and the
// text's last bytes, held back until what follows shows whether a line ends after them.
struct QuotedPrintableState {
    std::int32_t column = 0;
    unsigned char held[2] = {};
    std::uint8_t heldCount = 0;
};

// The most that EncodeQuotedPrintable writes for `count` bytes, and FinishQuotedPrintable.
constexpr std::size_t QuotedPrintableCapacity(std::size_t count)
{
    return 6 * (count + 2);
}

// Encodes `count` bytes into `out`, which holds at least QuotedPrintableCapacity(count)
// bytes, and returns the number written. The state carries over from one call to the next,
// so blocks of one text form one encoded text wherever they are cut.
std::size_t EncodeQuotedPrintable(const char* block, std::size_t count, QuotedPrintableState& state, char* out);

// Writes what the state still holds back, as the end of the text, into `out`, which holds at
// least QuotedPrintableCapacity(0) bytes; returns the number written. The state is then that
// of a new text.
std::size_t FinishQuotedPrintable(QuotedPrintableState& state, char* out);

} // namespace mime
