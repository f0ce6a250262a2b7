#pragma once

#include "app/rules/FoundBan.h"

#include <string_view>
#include <vector>

// The bans that Gorvane wrote among the bytes of a Pegasus, Eudora or Netscape rule file,
// recognised only by the layouts its writers append (RuleFormats.h), byte for byte with their
// line ends. A writer appends after the last byte, whatever the file held, so a ban need not
// start a record of 96 bytes from the file's start, nor a line: one written after a last line
// without a line end goes on in that line. Anything else, a rule of the user's that names the
// same address or one in a layout of its own, is no ban of Gorvane's.
namespace gorvane::rules {

std::vector<FoundBan> PegasusBansIn(std::string_view content);
std::vector<FoundBan> EudoraBansIn(std::string_view content);
std::vector<FoundBan> NetscapeBansIn(std::string_view content);

// Whether a ban found in a file is one for `address` (UTF-8), as the client compares them.
// Pegasus: the record that the writer would write for it is the ban's own, byte for byte, so
// only the 90 bytes that its field holds count. Eudora and Netscape compare without regard to
// case, each character of their code page against its capital.
bool SamePegasusBan(std::string_view found, std::string_view address);
bool SameTextBan(std::string_view found, std::string_view address);

} // namespace gorvane::rules
