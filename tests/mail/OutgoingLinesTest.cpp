#include "mail/Inetmail/OutgoingLines.h"

#include <gtest/gtest.h>

#include <string>

namespace mail {
namespace {

// The sixteen- and eight-byte steps and the overlapping last step, against a CR or a LF at
// every place of lines of every length around their boundaries.
TEST(OutgoingLinesTest, CopyLineFindsACrOrLfAnywhere)
{
    for (std::size_t length = 0; length <= 48; ++length) {
        const std::string plain(length, 'Q');
        std::string copy(length, '\0');
        EXPECT_FALSE(CopyLine(plain.data(), length, copy.data())) << length;
        EXPECT_EQ(copy, plain);
        for (const char end : {'\r', '\n'}) {
            for (std::size_t at = 0; at < length; ++at) {
                std::string text = plain;
                text[at] = end;
                std::string out(length, '\0');
                EXPECT_TRUE(CopyLine(text.data(), length, out.data())) << "length " << length << ", at " << at;
                EXPECT_EQ(out, text) << "length " << length << ", at " << at;
            }
        }
    }
}

TEST(OutgoingLinesTest, LinesAreOneLineEachOnTheWire)
{
    OutgoingLines lines(1024);
    const std::string broken = "RCPT TO:<a@example.org>\r\nDATA\rmore text past sixteen";
    lines.Append(broken.data(), broken.size(), false);
    lines.Append("..", 2, true, true);
    EXPECT_EQ(std::string(lines.data(), lines.size()),
              "RCPT TO:<a@example.org>  DATA more text past sixteen\r\n...\r\n");
}

} // namespace
} // namespace mail
