#pragma once

#include <cstddef>
#include <string_view>

// Where a text may be cut so that no reader draws a character apart from what belongs to it:
// a base character stays with the marks, selectors, skin tones and tags that follow it,
// characters joined by a zero-width joiner stay together, and so do the two halves of a flag.
// A small, fixed part of Unicode's rules (UAX #29), enough for names and subjects.
namespace mime {

// The number of bytes from `at` that stand together, at least one character's
// (CharacterLength). `text` is known to be in `charset`; outside UTF-8 every byte stands alone.
std::size_t ClusterLength(std::string_view text, std::size_t at, std::string_view charset);

} // namespace mime
