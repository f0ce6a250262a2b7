// How a message written elsewhere is read into header fields and a body, and what keeps it
// from being sent as it stands.
#include "mail/Inetmail/ReadyMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mail {
namespace {

using Lines = std::vector<std::string>;

// A line that begins with a space or a tab continues the field above it, so these ten lines hold
// four fields and a body. The indices into parts.fields count fields, not lines.
TEST(ReadyMessage, FieldsKeepTheirFoldedLinesAndTheBodyFollowsTheFirstEmptyLine)
{
    const Lines lines = {"From: a@example.org", "To: b@example.org,", "\tc@example.org", "Bcc: d@example.org,",
                         "  e@example.org",     "Subject: hi",        "",                "body: not a field",
                         "",                    " last"};
    const ReadyMessageParts parts = ReadReadyMessage(lines);
    ASSERT_EQ(parts.fault, ReadyMessageFault::None);
    ASSERT_EQ(parts.fields.size(), 4u);
    EXPECT_EQ(parts.fields[1].name, "To");
    EXPECT_EQ(parts.fields[1].lineCount, 2u);
    // The value is all that follows the colon, with the space after it kept. The folded lines are
    // joined without their line end but with their own leading white space.
    EXPECT_EQ(FieldValue(lines, parts.fields[1]), " b@example.org,\tc@example.org");
    EXPECT_EQ(FieldValue(lines, parts.fields[2]), " d@example.org,  e@example.org");
    // Counted from zero: the empty line is at index 6, so the body starts at 7. The second empty
    // line, at 8, belongs to the body and ends nothing.
    EXPECT_EQ(parts.bodyLine, 7u);
    // Names match whatever their case, and the result points into parts.fields, so it lives no
    // longer than parts.
    EXPECT_EQ(FindField(parts, "bcc"), &parts.fields[2]);
    EXPECT_EQ(FindField(parts, "Date"), nullptr);
    EXPECT_FALSE(parts.eightBitHeader || parts.eightBitBody);
}

TEST(ReadyMessage, EightBitTextIsToldApartInTheHeaderAndTheBody)
{
    // The literals break off before the "e" because a hex escape takes in each hex digit that
    // follows: "\x9Fe" would be one number too large for a char. The second row's body is not
    // UTF-8 and still gives no fault, unlike such text in the header.
    const struct {
        Lines lines;
        bool header;
        bool body;
    } cases[] = {
        {{"From: a@example.org", "Subject: Gr\xC3\xBC\xC3\x9F" "e", "", "plain"}, true, false},
        {{"From: a@example.org", "", "Gr\xFC\xDF" "e"}, false, true},
        // A message of header fields alone has no body to carry 8-bit text.
        {{"From: a@example.org", "Subject: plain"}, false, false},
    };
    for (const auto& row : cases) {
        const ReadyMessageParts parts = ReadReadyMessage(row.lines);
        EXPECT_EQ(parts.fault, ReadyMessageFault::None) << row.lines[1];
        EXPECT_EQ(parts.eightBitHeader, row.header) << row.lines[1];
        EXPECT_EQ(parts.eightBitBody, row.body) << row.lines[1];
    }
}

TEST(ReadyMessage, AMessageThatCannotBeSentAsItStandsSaysWhyAndWhere)
{
    const struct {
        Lines lines;
        const char* text;
    } cases[] = {
        {{}, "The message does not begin with a header field"},
        {{"", "From: a@example.org"}, "The message does not begin with a header field"},
        {{"Hello there,", "", "text"}, "The message does not begin with a header field"},
        {{" folded: before any field"}, "The message does not begin with a header field"},
        {{"From: a@example.org", "no colon here", "", "body"},
         "Line 2 of the message's header section is no header field"},
        {{"From: a@example.org", "Bad Name: x"}, "Line 2 of the message's header section is no header field"},
        {{"From: a@example.org", "", std::string("a\0b", 3)}, "Line 3 of the message holds a zero byte"},
        {{"From: a@example.org", "", std::string(998, 'x'), std::string(999, 'x')},
         "Line 4 of the message is longer than 998 octets"},
        {{"From: a@example.org", "Subject: K\xF6ln"},
         "Line 2 of the message's header section holds 8-bit text that is not UTF-8"},
    };
    for (const auto& row : cases) {
        const ReadyMessageParts parts = ReadReadyMessage(row.lines);
        EXPECT_NE(parts.fault, ReadyMessageFault::None) << row.text;
        EXPECT_EQ(ReadyMessageFaultText(parts), row.text);
    }
}

} // namespace
} // namespace mail
