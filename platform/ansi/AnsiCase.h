#pragma once

#include <string>
#include <string_view>

// Case in the ANSI code page (Windows-1252): the letters A to Z, the accented letters of
// Latin-1 and the four of 0x8A to 0x9F all have their capitals.
namespace platform::ansi {

char ToUpper(char c);
char ToLower(char c);
std::string ToLower(std::string_view text);

// Equal without regard to case, as Windows compares names.
bool SameText(std::string_view a, std::string_view b);

} // namespace platform::ansi
