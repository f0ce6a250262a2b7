#pragma once

#include <optional>
#include <string>
#include <string_view>

// The filter that Thunderbird reads from an account's msgFilterRules.dat: lines of
// attribute="value", the file's header (version and logging) first, then per filter its name,
// whether it is enabled, when it runs, its action and its condition. The text is UTF-8.
namespace gorvane::rules {

inline constexpr std::string_view kThunderbirdRuleFile = "msgFilterRules.dat";

// The line end of a new file: the one Thunderbird writes on this system.
inline constexpr std::string_view kThunderbirdLineEnd = "\n";

// How Thunderbird reads a quoted value: `\"` is a quote; `\\` is one backslash and takes the
// next character as it stands, whatever it is; any other backslash is itself. So a quote is
// written `\"`, and a backslash with the character after it as `\\` and that character, which
// then needs no escape of its own. A value that ends in a backslash of its own (one not taken
// as the character after another) has no such form: the closing quote would be taken as its
// next character. Empty then.
std::optional<std::string> QuotedFilterValue(std::string_view value);

// The value of a condition's term as Thunderbird writes it: a quote becomes `\"`, and a value
// with a closing parenthesis, or that starts with white space or a quote, is put in quotes
// (Thunderbird's reader would end the term at the parenthesis, or drop the white space or the
// quote). Commas need nothing: the value is all that follows the operator's comma.
std::string ConditionTermValue(std::string_view value);

// The lines of the filter "Ban On <address>", which deletes mail whose From contains the
// address, each ended by lineEnd. Empty when the address can't be written (see above).
std::optional<std::string> ThunderbirdBanFilter(std::string_view address, std::string_view lineEnd);

// Follows a filter file's old bytes, piece by piece as they are copied, the way Thunderbird
// reads them: an attribute's name, up to white space or "=", then its value in quotes, which
// ends at an unescaped quote or at a line end. That tells what a filter added after them needs,
// so that Thunderbird reads it whole and every old value as before. A file that Thunderbird
// would stop reading before its end (a name without a value, a value without its opening
// quote) or that ends within an escape has no such place: it is damaged.
class FilterFileEnd {
public:
    void Read(std::string_view piece);

    // False for a damaged file, which takes no filter.
    bool TakesAFilter() const;
    // True between one attribute and the next, where a name may begin: not in a value, and
    // not in a file that Thunderbird stopped reading.
    bool BetweenAttributes() const { return place_ == Place::BeforeName; }
    // The bytes that go after the old ones for the filter "Ban On <address>": an empty file
    // gets the header first, and a last line without a line end gets one, as does a value
    // still open at the end, which Thunderbird reads the same when a line end closes it. The
    // file's own line end (that of its first line) is kept. Empty when the file is damaged or
    // the address can't be written.
    std::optional<std::string> Addition(std::string_view address) const;

private:
    enum class Place {
        BeforeName,  // white space between one value and the next name
        InName,      // the name of an attribute
        BeforeValue, // white space between a name and its value's opening quote
        InValue,     // a value after its opening quote
        AfterEscape, // a value's backslash: the next character is no quote that ends it
        Taken,       // after a value's "\\": the next character stands as it is
        Damaged,     // where Thunderbird stops reading the file
    };
    Place place_ = Place::BeforeName;
    bool empty_ = true;
    char last_ = 0;
    bool lineEndKnown_ = false;
    bool crLf_ = false;
};

// The file's content with the filter added at its end, as FilterFileEnd adds it. Empty when
// the file is damaged or the address can't be written.
std::optional<std::string> WithThunderbirdBanFilter(std::string_view content, std::string_view address);

} // namespace gorvane::rules
