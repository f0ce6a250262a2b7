#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The lexical pieces of a Sieve script (RFC 5228, section 8.1), as far as they decide where a
// comment or a string begins and ends; the words and signs of commands are told apart no
// further. Where the RFC wants CR LF, a lone LF ends a line as well, and a lone CR counts as
// white space, as the servers read scripts.
namespace mail::sieve {

struct Piece {
    enum class Kind {
        Blank,           // spaces, tabs, and carriage returns that end no line
        LineEnd,         // LF or CR LF
        HashComment,     // "#" to the end of its line, without that line end
        BracketComment,  // "/*" to "*/"
        QuotedString,    // the quotes included
        MultiLineString, // "text:" to its lone "." line, that line's end included
        Identifier,      // a word, such as a command's name
        Tag,             // ":" and a word
        Other,           // any other single byte: ; , { } [ ] ( ), a digit
    };
    Kind kind = Kind::Other;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t line = 1; // where it begins, counted from 1
};

class SieveScanner {
public:
    explicit SieveScanner(std::string_view script) : script_(script) {}

    // The next piece; false at the end of the script, and at a fault, which Problem() then tells.
    bool Next(Piece& piece);
    // Empty unless scanning stopped at a fault: a string or comment that never ends, a NUL byte.
    const std::string& Problem() const { return problem_; }

private:
    std::size_t QuotedEnd(std::size_t from);
    std::size_t MultiLineEnd(std::size_t from);
    bool Fault(std::size_t line, const std::string& what);
    // Counts the lines of [at_, end) and checks it for NUL bytes.
    bool Take(std::size_t end);

    std::string_view script_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    std::string problem_;
};

} // namespace mail::sieve
