#pragma once

#include <string>
#include <string_view>

// The Unicode case tables, as the project's own data gives them to TextCase; not for use outside
// it. Both take valid UTF-8 and map each character on its own, so that no text changes its
// number of characters.
namespace platform::ansi::backend {

// Capitals, as Windows compares names: "ß" stays one character.
std::string FoldEachCharacter(std::string_view utf8);
std::string LowerEachCharacter(std::string_view utf8);

} // namespace platform::ansi::backend
