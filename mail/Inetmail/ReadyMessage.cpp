/*
 * Reads a finished message, given as lines without their line ends, into header fields and a body,
 * and answers questions about the result. Reading stops at the first fault and records its kind
 * and line, from which the fault text is later made. A field holds its name and line numbers
 * rather than its text, so its value can be built only from the same lines that were read.
 */
#include "mail/Inetmail/ReadyMessage.h"

#include "platform/ansi/Utf8.h"

#include <algorithm>

namespace mail {
namespace {

// RFC 5322, section 2.2: a field name is printable ASCII but the colon, one character at least.
std::size_t FieldNameLength(std::string_view line)
{
    const std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos)
        return 0;
    // A space before the colon makes the name invalid: "Subject : x" gives 0. Bytes from 0x80 up
    // fail one of the two tests whether char is signed or not.
    for (std::size_t i = 0; i < colon; ++i)
        if (line[i] < 33 || line[i] > 126)
            return 0;
    return colon;
}

bool IsContinuation(std::string_view line)
{
    return !line.empty() && (line.front() == ' ' || line.front() == '\t');
}

bool HasEightBit(std::string_view line)
{
    return std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool SameName(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

ReadyMessageParts& Fault(ReadyMessageParts& message, ReadyMessageFault fault, std::size_t index)
{
    message.fault = fault;
    message.faultLine = index + 1;
    return message;
}

} // namespace

ReadyMessageParts ReadReadyMessage(const std::vector<std::string>& lines)
{
    ReadyMessageParts message;
    message.bodyLine = lines.size();
    // The whole message is scanned before its header is read, so a zero byte or an overlong line
    // in the body is reported ahead of a header fault on an earlier line.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.find('\0') != std::string::npos)
            return Fault(message, ReadyMessageFault::ZeroByte, i);
        if (line.size() > kMostReadyLineOctets)
            return Fault(message, ReadyMessageFault::OverlongLine, i);
    }
    std::size_t i = 0;
    for (; i < lines.size() && !lines[i].empty(); ++i) {
        const std::string& line = lines[i];
        // A line of white space alone is not empty, so it continues a field and does not end the
        // header. An indented first line has no field to continue and falls through to the fault.
        if (IsContinuation(line) && !message.fields.empty()) {
            ++message.fields.back().lineCount;
        } else if (const std::size_t name = FieldNameLength(line)) {
            message.fields.push_back({line.substr(0, name), i, 1});
        } else {
            return Fault(message, i == 0 ? ReadyMessageFault::NoHeaderSection : ReadyMessageFault::NotAField, i);
        }
        if (HasEightBit(line)) {
            if (!platform::ansi::IsUtf8(line))
                return Fault(message, ReadyMessageFault::HeaderNotUtf8, i);
            message.eightBitHeader = true;
        }
    }
    if (message.fields.empty())
        return Fault(message, ReadyMessageFault::NoHeaderSection, 0);
    // With the lines "A: b", "" and "Hi", i stops at 1 and the body begins at 2. With two fields
    // alone i is 2, and the minimum keeps the index at 2 instead of 3, past the end.
    message.bodyLine = std::min(i + 1, lines.size());
    message.eightBitBody =
        std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(message.bodyLine), lines.end(), HasEightBit);
    return message;
}

std::string ReadyMessageFaultText(const ReadyMessageParts& message)
{
    const std::string line = std::to_string(message.faultLine);
    switch (message.fault) {
    case ReadyMessageFault::None:
        return {};
    case ReadyMessageFault::NoHeaderSection:
        return "The message does not begin with a header field";
    case ReadyMessageFault::NotAField:
        return "Line " + line + " of the message's header section is no header field";
    case ReadyMessageFault::ZeroByte:
        return "Line " + line + " of the message holds a zero byte";
    case ReadyMessageFault::OverlongLine:
        return "Line " + line + " of the message is longer than 998 octets";
    case ReadyMessageFault::HeaderNotUtf8:
        return "Line " + line + " of the message's header section holds 8-bit text that is not UTF-8";
    }
    return {};
}

std::string FieldValue(const std::vector<std::string>& lines, const ReadyField& field)
{
    // The 1 skips the colon; a space after it stays, so "Subject: Hi" gives " Hi".
    std::string value = lines[field.firstLine].substr(field.name.size() + 1);
    // Unfolding takes the line ends out and keeps the white space that followed them.
    for (std::size_t i = 1; i < field.lineCount; ++i)
        value += lines[field.firstLine + i];
    return value;
}

bool IsNamed(const ReadyField& field, std::string_view name)
{
    return SameName(field.name, name);
}

// The pointer leads into the message's own fields and is good only while they stay unchanged.
const ReadyField* FindField(const ReadyMessageParts& message, std::string_view name)
{
    for (const ReadyField& field : message.fields)
        if (SameName(field.name, name))
            return &field;
    return nullptr;
}

} // namespace mail
