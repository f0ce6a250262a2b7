#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Quoted-printable text (RFC 2045, section 6.7), narrower than the standard: only the bytes
// 33 to 60 and 62 to 126 stand for themselves; every other byte, space, tab, CR and LF
// included, is written as "=" and two upper-case hexadecimal digits. The text's own line ends
// therefore travel as =0D=0A, and the only line breaks are soft ones ("=" CR LF), written
// after the byte that takes the line past 70 characters, so no line exceeds 74 characters
// before its CR LF and none ends in white space.
namespace mime {

// The most that EncodeQuotedPrintable writes for `count` bytes.
constexpr std::size_t QuotedPrintableCapacity(std::size_t count)
{
    return std::max<std::size_t>(5 * count, 7);
}

// Encodes `count` bytes into `out`, which holds at least QuotedPrintableCapacity(count) bytes,
// and returns the number written. `column` counts the characters of the current output line;
// it carries over from one call to the next, so blocks of one text form one encoded text.
std::size_t EncodeQuotedPrintable(const char* block, std::size_t count, std::int32_t& column, char* out);

} // namespace mime
