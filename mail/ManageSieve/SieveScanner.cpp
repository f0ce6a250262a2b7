/*
 * Cuts a Sieve script into adjoining pieces, each beginning where the one before it ended, so that
 * comments and strings can be told from the rest. Next picks the kind from the first bytes and
 * finds the end, with QuotedEnd and MultiLineEnd for the strings; Take then moves at_ there,
 * counting lines. A fault fills problem_, which stops later calls as well.
 */
#include "mail/ManageSieve/SieveScanner.h"

namespace mail::sieve {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool IsWordStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsWordChar(char c)
{
    return IsWordStart(c) || (c >= '0' && c <= '9');
}

bool IsText(std::string_view word)
{
    // Sieve's words, "text:" among them, are the same in any case.
    if (word.size() != 4)
        return false;
    // Setting bit 0x20 turns an upper-case letter into its lower-case one, so "TEXT" and "Text"
    // match too.
    for (std::size_t i = 0; i < 4; ++i)
        if ((word[i] | 0x20) != "text"[i])
            return false;
    return true;
}

} // namespace

bool SieveScanner::Fault(std::size_t line, const std::string& what)
{
    problem_ = "Line " + std::to_string(line) + ": " + what;
    return false;
}

bool SieveScanner::Take(std::size_t end)
{
    // at_ and line_ advance together, so a NUL deep in a long string is reported on its own line,
    // not on the one where the string began.
    for (; at_ < end; ++at_) {
        if (script_[at_] == '\0')
            return Fault(line_, "the script holds a NUL byte");
        if (script_[at_] == '\n')
            ++line_;
    }
    return true;
}

std::size_t SieveScanner::QuotedEnd(std::size_t from)
{
    // A backslash takes the byte after it as it is, a quote among them.
    for (std::size_t i = from + 1; i < script_.size(); ++i) {
        // Skips the escaped byte. A backslash at the very end of the script takes i past the size
        // and ends in the fault below.
        if (script_[i] == '\\')
            ++i;
        else if (script_[i] == '"')
            return i + 1;
    }
    Fault(line_, "a quoted string begins on this line and never ends");
    return kNone;
}

std::size_t SieveScanner::MultiLineEnd(std::size_t from)
{
    std::size_t i = from;
    while (i < script_.size() && (script_[i] == ' ' || script_[i] == '\t'))
        ++i;
    if (i < script_.size() && script_[i] == '#') {
        // Without an LF this is kNone, which skips the loop and reports the string as never
        // ending.
        i = script_.find('\n', i);
    } else if (script_.compare(i, 2, "\r\n") == 0) {
        i += 1;
    } else if (i >= script_.size() || script_[i] != '\n') {
        Fault(line_, "something other than a comment follows \"text:\"");
        return kNone;
    }
    // `i` is at a line's LF: the string's lines follow, up to one that holds a lone ".".
    while (i != kNone) {
        // For "text:\n.\n" from is 5, the LF; i becomes 6, where ".\n" matches, and the end is 8.
        // Here i is at most the script's size, which compare accepts as a start. A line of ".."
        // does not match, nor does a last "." without a line end.
        ++i;
        if (script_.compare(i, 2, ".\n") == 0)
            return i + 2;
        if (script_.compare(i, 3, ".\r\n") == 0)
            return i + 3;
        i = script_.find('\n', i);
    }
    Fault(line_, "a multi-line string begins on this line and never ends");
    return kNone;
}

bool SieveScanner::Next(Piece& piece)
{
    if (!problem_.empty() || at_ >= script_.size())
        return false;
    using Kind = Piece::Kind;
    const std::size_t begin = at_;
    const std::size_t size = script_.size();
    const char c = script_[begin];
    Kind kind = Kind::Other;
    std::size_t end = begin + 1;
    if (c == '\n' || script_.compare(begin, 2, "\r\n") == 0) {
        kind = Kind::LineEnd;
        end = c == '\n' ? begin + 1 : begin + 2;
    } else if (c == ' ' || c == '\t' || c == '\r') {
        kind = Kind::Blank;
        // Stops short of a CR that has an LF after it, so that the pair comes out as a LineEnd of
        // its own.
        while (end < size && (script_[end] == ' ' || script_[end] == '\t' ||
                              (script_[end] == '\r' && script_.compare(end, 2, "\r\n") != 0)))
            ++end;
    } else if (c == '#') {
        kind = Kind::HashComment;
        // In "# a\r\n" the LF is at 4 and the CR at 3, so the comment ends at 3 and leaves both to
        // the next piece.
        end = script_.find('\n', begin);
        if (end == kNone)
            end = size; // at the end of the script it needs no line end
        else if (script_[end - 1] == '\r')
            --end;
    } else if (script_.compare(begin, 2, "/*") == 0) {
        kind = Kind::BracketComment;
        end = script_.find("*/", begin + 2);
        if (end == kNone)
            return Fault(line_, "a comment begins on this line and never ends");
        end += 2;
    } else if (c == '"') {
        kind = Kind::QuotedString;
        end = QuotedEnd(begin);
    } else if (IsWordStart(c) || (c == ':' && begin + 1 < size && IsWordStart(script_[begin + 1]))) {
        kind = c == ':' ? Kind::Tag : Kind::Identifier;
        while (end < size && IsWordChar(script_[end]))
            ++end;
        // Only a bare word directly followed by ":" can open a multi-line string; a tag such as
        // ":text" cannot.
        if (kind == Kind::Identifier && end < size && script_[end] == ':' &&
            IsText(script_.substr(begin, end - begin))) {
            kind = Kind::MultiLineString;
            end = MultiLineEnd(end + 1);
        }
    }
    if (end == kNone)
        return false;
    // Filled before Take, which moves line_ on: a piece of several lines carries the number of its
    // first. A NUL makes the call answer false although the piece is already written.
    piece = {kind, begin, end, line_};
    return Take(end);
}

} // namespace mail::sieve
