#pragma once

#include "platform/registry/Key.h"

#include <optional>
#include <string_view>

namespace platform::registry {

// Reads a registry export in its "REGEDIT4" form and gives the keys under HKEY_CURRENT_USER as
// the children of the returned key (which stands for HKEY_CURRENT_USER itself). Reading is
// lenient, so that a file a person edited still loads: lines may end with CR LF or LF; blank
// lines, ';' comments and lines that can't be understood are skipped; a line ending with a
// backslash goes on in the next line when that one is indented; keys of other roots, deleted
// keys ("[-...]") and values before any key are left out; a key or value named twice is one,
// the last data winning. Text is taken as bytes, without conversion.
//
// Empty when the file is damaged: its first line that is not blank is not "REGEDIT4". A file
// with no such line at all holds no keys.
std::optional<Key> ParseRegFile(std::string_view text);

} // namespace platform::registry
