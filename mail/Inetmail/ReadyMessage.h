#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A message written elsewhere and sent as it stands (RFC 5322, section 2): its lines, without
// their line ends, read into header fields and a body.
namespace mail {

// One header field: its name as written and the lines it takes, its folded continuation lines
// among them.
struct ReadyField {
    std::string name;
    std::size_t firstLine = 0;
    std::size_t lineCount = 0;
};

enum class ReadyMessageFault {
    None,
    NoHeaderSection, // the first line is no header field (an empty message, a text without header)
    NotAField,       // a line of the header section is neither a field nor a continuation
    ZeroByte,        // a zero byte, which RFC 5322 allows nowhere
    OverlongLine,    // more than 998 octets before the line end (RFC 5322, section 2.1.1)
    HeaderNotUtf8,   // 8-bit header text that is not UTF-8 (RFC 6532 takes UTF-8 only)
};

struct ReadyMessageParts {
    std::vector<ReadyField> fields;
    // The first line of the body, past the empty line that ends the header section; the count
    // of lines when the message has no body.
    std::size_t bodyLine = 0;
    // 8-bit bytes in the header section, which only a server that offers SMTPUTF8 takes (RFC
    // 6531), and in the body, which needs 8BITMIME (RFC 6152).
    bool eightBitHeader = false;
    bool eightBitBody = false;
    ReadyMessageFault fault = ReadyMessageFault::None;
    // The line, counted from 1, where the fault was found.
    std::size_t faultLine = 0;
};

// RFC 5322's longest line, without its CR LF.
inline constexpr std::size_t kMostReadyLineOctets = 998;

// Reads the lines of a message. Lenient where readers are: the header section ends at the
// first empty line, and a message may end within it (a message of header fields alone).
ReadyMessageParts ReadReadyMessage(const std::vector<std::string>& lines);

// Why the message cannot be sent, in a sentence that names the line; empty when it can.
std::string ReadyMessageFaultText(const ReadyMessageParts& message);

// The field's value: the text after its colon, its lines unfolded (RFC 5322, section 2.2.3).
std::string FieldValue(const std::vector<std::string>& lines, const ReadyField& field);

// True when the field has that name, in any case.
bool IsNamed(const ReadyField& field, std::string_view name);

// The first field of that name (in any case); null when the message has none.
const ReadyField* FindField(const ReadyMessageParts& message, std::string_view name);

} // namespace mail
