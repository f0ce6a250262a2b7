#include "platform/ansi/TextCase.h"

#include "platform/ansi/CaseMapping.h"
#include "platform/ansi/Utf8.h"

#include <algorithm>

namespace platform::ansi {
namespace {

bool IsAscii(std::string_view text)
{
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
}

} // namespace

std::string FoldCase(std::string_view utf8)
{
    // Most names are ASCII; they need no trip through Unicode's tables. Bytes that are not
    // UTF-8 have no characters to fold, so only their ASCII letters are.
    if (IsAscii(utf8) || !IsUtf8(utf8)) {
        std::string folded(utf8);
        std::ranges::transform(folded, folded.begin(), AsciiUpper);
        return folded;
    }
    return backend::FoldEachCharacter(utf8);
}

bool SameText(std::string_view a, std::string_view b)
{
    if (IsAscii(a) && IsAscii(b))
        return std::ranges::equal(a, b, [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
    return FoldCase(a) == FoldCase(b);
}

std::string LowerCase(std::string_view utf8)
{
    if (IsAscii(utf8) || !IsUtf8(utf8))
        return AsciiLower(utf8);
    return backend::LowerEachCharacter(utf8);
}

std::string AsciiLower(std::string_view text)
{
    std::string lowered(text);
    std::ranges::transform(lowered, lowered.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; });
    return lowered;
}

} // namespace platform::ansi
