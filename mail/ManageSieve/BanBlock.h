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

// The editor finds its block only where it wrote it: a line that is exactly kBlockBegin, the
// block's own lines, a line that is exactly kBlockEnd, each ended by LF or CR LF (the last
// one also by the end of the script), outside every comment and string and every command's
// braces, as Sieve's lexical rules tell them apart. A marker line elsewhere in the script
// (indented, after other text, inside braces), one marker without the other, a second block,
// or other lines between the markers make the script one it does not understand, as does
// a string or comment that never ends or a NUL byte. A marker's words inside a string or a
// comment of the user's are the user's text. When the end line closes the script without a
// line end, the line end before the block is the block's: the script had none at its end.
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

// The script with `addresses` in its block. The block goes right after the script's leading
// `require` commands (which Sieve wants before any other command), so it runs before every
// rule of the user's; an old block is taken out first, with its addresses kept. An address
// already there (compared as the "address" test does, without regard to ASCII case) is not
// added again. Each address must have passed AddressProblem.
// The block goes only where it is provably between two commands, on lines of its own: at the
// start of the script when it begins with no `require`; otherwise at the start of the line
// after the last leading `require`, whose string list and ";" are read by Sieve's lexical
// rules, and after which only blanks and comments may stand on its line. A script whose
// leading `require` cannot be read so, or whose last one a command follows on the same line,
// is not understood; nor is one that SplitBlock does not understand. Such a script is left as
// it was, with the problem. At the end of a script without a final line end the block brings
// the line end before it and leaves none after it, so that SplitBlock gives the script back.
BanEdit AddToBlock(const std::string& script, const std::vector<std::string>& addresses);

} // namespace mail::sieve
