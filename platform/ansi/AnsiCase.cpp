#include "platform/ansi/AnsiCase.h"

#include <algorithm>

namespace platform::ansi {

char ToUpper(char c)
{
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 'a' && byte <= 'z')
        return static_cast<char>(byte - 0x20);
    // à to þ sit 0x20 above their capitals; ÷ (0xF7) has none.
    if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7)
        return static_cast<char>(byte - 0x20);
    switch (byte) {
    case 0x9A: return static_cast<char>(0x8A); // š Š
    case 0x9C: return static_cast<char>(0x8C); // œ Œ
    case 0x9E: return static_cast<char>(0x8E); // ž Ž
    case 0xFF: return static_cast<char>(0x9F); // ÿ Ÿ
    default: return c;
    }
}

char ToLower(char c)
{
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 'A' && byte <= 'Z')
        return static_cast<char>(byte + 0x20);
    if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7)
        return static_cast<char>(byte + 0x20);
    switch (byte) {
    case 0x8A: return static_cast<char>(0x9A);
    case 0x8C: return static_cast<char>(0x9C);
    case 0x8E: return static_cast<char>(0x9E);
    case 0x9F: return static_cast<char>(0xFF);
    default: return c;
    }
}

std::string ToLower(std::string_view text)
{
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](char c) { return ToLower(c); });
    return lowered;
}

bool SameText(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return ToUpper(x) == ToUpper(y); });
}

} // namespace platform::ansi
