#pragma once

#include <string>
#include <vector>

// The one block of a user's Sieve script (RFC 5228) that Gorvane owns: the senders it rejects,
// whose mail is discarded before any rule of the user's runs. The block lies between two
// comment lines of its own; the rest of the script is kept byte for byte.
namespace mail::sieve {

inline constexpr const char* kBlockBegin = "# Gorvane: rejected senders. This block is rewritten by Gorvane.";
inline constexpr const char* kBlockEnd = "# Gorvane: end of rejected senders.";

// `text` as a Sieve quoted string: in quotes, with " and \ escaped.
std::string SieveQuoted(const std::string& text);

// What an address must be to go into the block: not empty, UTF-8 text without control
// characters. Empty when it may; else why not.
std::string AddressProblem(const std::string& address);

// A script as the editor reads it: Gorvane's block, and everything else.
struct BlockSplit {
    // Why the editor does not understand the script, naming the line; empty when it does.
    std::string problem;
    // The script without the block: the user's bytes, as they were before the block went in.
    std::string rest;
    // The block's addresses, in order, each once; none without a block.
    std::vector<std::string> banned;
};

// The block is found only as the editor writes it: a line that is exactly kBlockBegin, the
// block's own lines, a line that is exactly kBlockEnd (each ended by LF or CR LF, the last also
// by the end of the script), outside the user's comments, strings and braces as Sieve's lexical
// rules tell them. Not understood: a marker line elsewhere (indented, after other text, inside
// braces), one marker without the other, a second block, other lines between the markers, a
// string or comment that never ends, a NUL byte. A block that ends the script without a line
// end owns the line end before it, unless that ends a multi-line string.
BlockSplit SplitBlock(const std::string& script);

// The addresses in the script's block, in order; none when it has no block or is not
// understood.
std::vector<std::string> BannedAddresses(const std::string& script);

struct BanEdit {
    std::string script;
    // The addresses that were not in the block yet.
    std::vector<std::string> added;
    // Why the script was left as it was: the editor does not understand it (see SplitBlock and
    // AddToBlock). Empty when it was edited, or had every address already.
    std::string problem;
};

// The script with `addresses` in its block, which runs before every rule of the user's; an old
// block is taken out first, its addresses kept. An address already there (without regard to
// ASCII case, as the "address" test compares) is not added again. Each address must have
// passed AddressProblem.
// The block goes only where it is provably between two commands, on lines of its own: first
// when the script begins with no `require`; else at the start of the line after the leading
// `require` commands (which Sieve wants first), read with their string lists and ";" by
// Sieve's lexical rules, when only blanks and comments follow the last one on its line; at
// the end of a script that ends there without a line end, the block brings one before it and
// leaves none after it. Any other shape, or one SplitBlock does not understand, leaves the
// script as it was, with the problem.
BanEdit AddToBlock(const std::string& script, const std::vector<std::string>& addresses);

struct UnbanEdit {
    std::string script;
    // The block's addresses that were taken out, as the block held them.
    std::vector<std::string> removed;
    // The addresses asked for that the block did not hold, each once.
    std::vector<std::string> absent;
    // Why the script was left as it was: SplitBlock does not understand it. Empty otherwise.
    std::string problem;
};

// The script with `addresses` taken out of its block, compared as AddToBlock compares them.
// The rest of the block stays byte for byte but for its list; when its last address goes, the
// block goes whole with the line end it owns, leaving the script as it was before the first
// ban. An address the block does not hold changes nothing and is reported in `absent`.
UnbanEdit RemoveFromBlock(const std::string& script, const std::vector<std::string>& addresses);

} // namespace mail::sieve
