#include "tools/mailsend/EventLine.h"

#include <gtest/gtest.h>

#include <string>

namespace tools::mailsend {
namespace {

TEST(EventLineTest, FormatsOneLinePerEvent)
{
    const struct {
        const char* kind;
        int code;
        const char* name;
        std::string text;
        const char* expected;
    } cases[] = {
        {"info", 0, "Info_Connected", "127.0.0.1", "info 0 Info_Connected 127.0.0.1\n"},
        {"info", 2, "Info_Sending", "HELO host\r\n", "info 2 Info_Sending HELO host\\r\\n\n"},
        {"info", 3, "Info_Disconnected", "", "info 3 Info_Disconnected \n"},
        {"info", 1, "Info_Reply", " ", "info 1 Info_Reply  \n"},
        {"info", 2, "Info_Sending", "one\rtwo\nthree\r\n\n", "info 2 Info_Sending one\\rtwo\\nthree\\r\\n\\n\n"},
        // A backslash is doubled, so that a backslash before "r" is not taken for a CR.
        {"info", 2, "Info_Sending", "C:\\new\\rules\\", "info 2 Info_Sending C:\\\\new\\\\rules\\\\\n"},
        {"info", 2, "Info_Sending", "\\r\r", "info 2 Info_Sending \\\\r\\r\n"},
        // Other control characters pass as they are.
        {"info", 2, "Info_Sending", "a\tb\x01", "info 2 Info_Sending a\tb\x01\n"},
        // UTF-8 stays as it is.
        {"info", 5, "Info_AttachmentBegin", "/tmp/İndirilenler/東京 😀", "info 5 Info_AttachmentBegin /tmp/İndirilenler/東京 😀\n"},
        // A text that is not UTF-8 is Windows-1252 and becomes UTF-8, its unassigned bytes the
        // C1 controls of the same value.
        {"info", 5, "Info_AttachmentBegin", "/tmp/Gr\xFC\xDF" "e \x80 \x8C\x9F \x9D",
         "info 5 Info_AttachmentBegin /tmp/Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xC5\x92\xC5\xB8 \xC2\x9D\n"},
        {"info", 2, "Info_Sending", "\xE9\r\n\xFF\\", "info 2 Info_Sending \xC3\xA9\\r\\n\xC3\xBF\\\\\n"},
        // Each kind of byte after a plain run that spans several eight-byte steps.
        {"info", 2, "Info_Sending", "abcdefghijklmnopq\\stuvwxyz0123456789\r\n",
         "info 2 Info_Sending abcdefghijklmnopq\\\\stuvwxyz0123456789\\r\\n\n"},
        {"info", 2, "Info_Sending", "abcdefghijklmnop\xFCrstuvwx", "info 2 Info_Sending abcdefghijklmnop\xC3\xBCrstuvwx\n"},
        {"info", 2, "Info_Sending", "abcdefghijklmnop\xC3\xBCrstuvwx", "info 2 Info_Sending abcdefghijklmnop\xC3\xBCrstuvwx\n"},
        {"info", 2, "Info_Sending", "abcdefg\nhijklmno", "info 2 Info_Sending abcdefg\\nhijklmno\n"},
        {"error", 12, "Error_ConnectionRefused", "Connection Refused",
         "error 12 Error_ConnectionRefused Connection Refused\n"},
        {"error", 13, "Error_UnexpectedResponse", "Unexpected response: 550 no",
         "error 13 Error_UnexpectedResponse Unexpected response: 550 no\n"},
        {"error", 99, "", "odd", "error 99 ? odd\n"},
    };
    for (const auto& row : cases) {
        std::string out;
        AppendEventLine(out, row.kind, row.code, row.name, row.text);
        EXPECT_EQ(out, row.expected) << testing::PrintToString(row.text);
    }
}

TEST(EventLineTest, AppendsToWhatIsThere)
{
    std::string out = "before\n";
    AppendEventLine(out, "info", 4, "Info_MailSent", "");
    AppendEventLine(out, "error", 12, "Error_ConnectionRefused", "Connection Refused");
    EXPECT_EQ(out, "before\ninfo 4 Info_MailSent \nerror 12 Error_ConnectionRefused Connection Refused\n");
}

// What a reader of the output does: undo the three escapes.
std::string Unescape(const std::string& text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            plain.push_back(text[i]);
            continue;
        }
        char next = text[++i];
        plain.push_back(next == 'r' ? '\r' : next == 'n' ? '\n' : next);
    }
    return plain;
}

TEST(EventLineTest, TextReadsBackExactly)
{
    for (std::string text : {"", "\\", "\\\\", "\\r", "\r", "\\\r", "r\\n\n", "\r\n.\r\n", "end\\", "\\\\n\\\n"}) {
        std::string escaped;
        AppendEscapedText(escaped, text);
        EXPECT_EQ(escaped.find_first_of("\r\n"), std::string::npos) << testing::PrintToString(text);
        EXPECT_EQ(Unescape(escaped), text) << testing::PrintToString(escaped);
    }
}

// The sixteen- and eight-byte steps against every place a byte that needs care can take, in
// texts of every length around their boundaries.
TEST(EventLineTest, EscapesAtEveryPlaceOfALongText)
{
    const struct {
        char byte;
        std::string written;
    } kinds[] = {{'\\', "\\\\"}, {'\r', "\\r"}, {'\n', "\\n"}, {'\xE9', "\xC3\xA9"}};
    for (const auto& kind : kinds) {
        for (std::size_t length = 1; length <= 40; ++length) {
            for (std::size_t at = 0; at < length; ++at) {
                std::string text(length, 'a');
                text[at] = kind.byte;
                std::string expected = "info 2 Info_Sending " + std::string(at, 'a') + kind.written +
                                       std::string(length - at - 1, 'a') + "\n";
                std::string out;
                AppendEventLine(out, "info", 2, "Info_Sending", text);
                ASSERT_EQ(out, expected) << "length " << length << ", at " << at;
            }
        }
    }
}

// The room asked for holds the longest line: Windows-1252 bytes that become three bytes each.
TEST(EventLineTest, RoomHoldsTheLongestLine)
{
    const std::string text(300, '\x80');
    std::string expected = "error 2147483647 E ";
    for (int i = 0; i < 300; ++i)
        expected += "\xE2\x82\xAC";
    expected += "\n";
    std::string out;
    AppendEventLine(out, "error", 2147483647, "E", text);
    EXPECT_EQ(out, expected);
    EXPECT_LE(out.size(), EventLineRoom("error", "E", text.size()));
}

} // namespace
} // namespace tools::mailsend
