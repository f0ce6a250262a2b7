// Fuzz target for the reading of a message sent as it stands: any lines either read into header
// fields that take every line of the header section in order, each line of a field's own, and a
// body after the empty line, or give a fault that the line it names has and no earlier line
// had. What the sender leaves out (the Bcc fields) and looks for (Date, Message-ID) are whole
// fields of those lines. Built for libFuzzer with clang, and run over its corpus and mutations of
// it by the test suite.
#include "mail/Inetmail/ReadyMessage.h"
#include "platform/ansi/Utf8.h"
#include "platform/files/TextLines.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using mail::ReadyField;
using mail::ReadyMessageFault;
using mail::ReadyMessageParts;

void Check(bool promise)
{
    if (!promise)
        std::abort();
}

bool EightBit(std::string_view line)
{
    return std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool IsFieldName(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= 33 && c <= 126 && c != ':'; });
}

bool Folded(std::string_view line)
{
    return !line.empty() && (line.front() == ' ' || line.front() == '\t');
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

void CheckFault(const std::vector<std::string>& lines, const ReadyMessageParts& message)
{
    const std::string text = mail::ReadyMessageFaultText(message);
    Check(!text.empty() && message.faultLine >= 1 && message.faultLine <= std::max<std::size_t>(lines.size(), 1));
    if (message.fault != ReadyMessageFault::NoHeaderSection)
        Check(text.starts_with("Line " + std::to_string(message.faultLine) + " of the message"));
    const std::size_t at = message.faultLine - 1;
    // Zero bytes and overlong lines are looked for in the whole message first.
    const auto unsendable = [](const std::string& line) {
        return line.find('\0') != std::string::npos || line.size() > mail::kMostReadyLineOctets;
    };
    const auto firstUnsendable = std::find_if(lines.begin(), lines.end(), unsendable);
    switch (message.fault) {
    case ReadyMessageFault::ZeroByte:
        Check(firstUnsendable - lines.begin() == static_cast<std::ptrdiff_t>(at));
        Check(lines[at].find('\0') != std::string::npos);
        return;
    case ReadyMessageFault::OverlongLine:
        Check(firstUnsendable - lines.begin() == static_cast<std::ptrdiff_t>(at));
        Check(lines[at].find('\0') == std::string::npos && lines[at].size() > 998);
        return;
    default:
        break;
    }
    Check(firstUnsendable == lines.end());
    // The lines above the fault are header lines.
    for (std::size_t i = 0; i < at; ++i)
        Check(!lines[i].empty() && platform::ansi::IsUtf8(lines[i]));
    switch (message.fault) {
    case ReadyMessageFault::NoHeaderSection:
        Check(at == 0 && (lines.empty() || lines[0].empty() || Folded(lines[0]) ||
                          !IsFieldName(std::string_view(lines[0]).substr(0, lines[0].find(':'))) ||
                          lines[0].find(':') == std::string::npos));
        return;
    case ReadyMessageFault::NotAField: {
        const std::string& line = lines[at];
        Check(at > 0 && !line.empty() && !Folded(line) &&
              (line.find(':') == std::string::npos || !IsFieldName(std::string_view(line).substr(0, line.find(':')))));
        return;
    }
    case ReadyMessageFault::HeaderNotUtf8:
        Check(!lines[at].empty() && !platform::ansi::IsUtf8(lines[at]));
        return;
    default:
        Check(false);
    }
}

void CheckParts(const std::vector<std::string>& lines, const ReadyMessageParts& message)
{
    Check(mail::ReadyMessageFaultText(message).empty() && !message.fields.empty());
    std::size_t next = 0;
    bool eightBitHeader = false;
    for (const ReadyField& field : message.fields) {
        Check(field.firstLine == next && field.lineCount >= 1 && next + field.lineCount <= lines.size());
        const std::string& first = lines[field.firstLine];
        Check(IsFieldName(field.name) && first.starts_with(field.name + ":"));
        std::string value = first.substr(field.name.size() + 1);
        for (std::size_t i = 0; i < field.lineCount; ++i) {
            const std::string& line = lines[field.firstLine + i];
            Check(line.size() <= 998 && line.find('\0') == std::string::npos && platform::ansi::IsUtf8(line));
            Check(i == 0 || Folded(line));
            if (i > 0)
                value += line;
            eightBitHeader = eightBitHeader || EightBit(line);
        }
        Check(mail::FieldValue(lines, field) == value);
        next += field.lineCount;
    }
    // The header section ends at the empty line, or with the message.
    Check(next == lines.size() ? message.bodyLine == next : lines[next].empty() && message.bodyLine == next + 1);
    Check(message.eightBitHeader == eightBitHeader);
    bool eightBitBody = false;
    for (std::size_t i = message.bodyLine; i < lines.size(); ++i) {
        Check(lines[i].size() <= 998 && lines[i].find('\0') == std::string::npos);
        eightBitBody = eightBitBody || EightBit(lines[i]);
    }
    Check(message.eightBitBody == eightBitBody);

    for (const std::string_view name : {"Bcc", "Date", "Message-ID"}) {
        const ReadyField* found = mail::FindField(message, Lower(name));
        const auto first = std::find_if(message.fields.begin(), message.fields.end(),
                                        [&](const ReadyField& field) { return Lower(field.name) == Lower(name); });
        Check(first == message.fields.end() ? found == nullptr : found == &*first);
        for (const ReadyField& field : message.fields)
            Check(mail::IsNamed(field, name) == (Lower(field.name) == Lower(name)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The message's lines, as mailsend reads them.
    const std::vector<std::string> lines =
        platform::files::SplitTextLines(std::string_view(reinterpret_cast<const char*>(data), size));
    const ReadyMessageParts message = mail::ReadReadyMessage(lines);
    if (message.fault == ReadyMessageFault::None)
        CheckParts(lines, message);
    else
        CheckFault(lines, message);
    return 0;
}
