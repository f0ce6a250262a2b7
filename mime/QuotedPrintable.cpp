#include "mime/QuotedPrintable.h"

namespace mime {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
// The longest a line may grow before a soft break follows it.
constexpr std::int32_t kLineLimit = 70;

bool StandsForItself(unsigned char byte)
{
    return (byte >= 33 && byte <= 60) || (byte >= 62 && byte <= 126);
}

} // namespace

std::size_t EncodeQuotedPrintable(const char* block, std::size_t count, std::int32_t& column, char* out)
{
    char* next = out;
    for (std::size_t i = 0; i < count; ++i) {
        auto byte = static_cast<unsigned char>(block[i]);
        if (StandsForItself(byte)) {
            *next++ = static_cast<char>(byte);
            column += 1;
        } else {
            *next++ = '=';
            *next++ = kHexDigits[byte >> 4];
            *next++ = kHexDigits[byte & 0x0F];
            column += 3;
        }
        if (column > kLineLimit) {
            *next++ = '=';
            *next++ = '\r';
            *next++ = '\n';
            column = 0;
        }
    }
    return static_cast<std::size_t>(next - out);
}

} // namespace mime
