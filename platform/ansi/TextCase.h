#pragma once

#include <string>
#include <string_view>

// Names compared without regard to case, as Windows compares registry and file names: each
// character of UTF-8 text against its simple case folding, so that "Ä" matches "ä" and "Σ" "σ".
// As in Windows' tables, only the sixteen-bit characters have a case; "ı" matches "I" and "i",
// while "İ" matches only itself.
namespace platform::ansi {

// One spelling for all the names that SameText finds equal, for indexing them.
std::string FoldCase(std::string_view utf8);
bool SameText(std::string_view a, std::string_view b);

// Each letter made small on its own, in every script, so that no name changes its length.
std::string LowerCase(std::string_view utf8);

// The letters A to Z made small, every other byte left alone: for the ASCII words of a
// protocol or a file type (verbs, URL schemes, ".exe").
std::string AsciiLower(std::string_view text);

} // namespace platform::ansi
