#include "mail/Inetmail/DataTransparency.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mail {
namespace {

std::string Filtered(const std::vector<std::string>& pieces)
{
    DataTransparency filter;
    filter.Reset();
    std::vector<char> out;
    for (const std::string& piece : pieces)
        filter.Filter(piece.data(), piece.size(), out);
    return std::string(out.begin(), out.end());
}

TEST(DataTransparency, LineEndsAndLeadingDotsBecomeTheirWireForm)
{
    struct Row {
        std::vector<std::string> pieces;
        std::string wire;
    };
    const Row rows[] = {
        {{"plain\r\ntext\r\n"}, "plain\r\ntext\r\n"},
        {{".first"}, "..first"},
        {{"a\r\n.\r\n"}, "a\r\n..\r\n"},
        {{"a\r\n..b\r\n"}, "a\r\n...b\r\n"},
        {{"mid.dot. \r\n"}, "mid.dot. \r\n"},
        {{"bare\nlf"}, "bare\r\nlf"},
        {{"bare\rcr"}, "bare\r\ncr"},
        {{"a\n.\r\nb"}, "a\r\n..\r\nb"},
        {{"a\r.b"}, "a\r\n..b"},
        {{"lf cr\n\r"}, "lf cr\r\n\r\n"},
        {{"\r\n\r\n"}, "\r\n\r\n"},
        // Split between calls: the pair and the line start are still seen.
        {{"a\r", "\nb"}, "a\r\nb"},
        {{"a\r", "\r\n"}, "a\r\n\r\n"},
        {{"a\r\n", ".b"}, "a\r\n..b"},
        {{"a\r", ".b"}, "a\r\n..b"},
        {{"a", ".b"}, "a.b"},
        {{"", ".b"}, "..b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pieces.front());
        EXPECT_EQ(Filtered(row.pieces), row.wire);
    }
}

TEST(DataTransparency, AWholeLineNeedsADotInFrontOnlyAtTheStartOfALine)
{
    DataTransparency filter;
    filter.Reset();
    EXPECT_TRUE(filter.PassLine(".x\r\n", 4));
    EXPECT_FALSE(filter.PassLine("x.\r\n", 4));
    std::vector<char> out;
    filter.Filter("no end", 6, out);
    EXPECT_FALSE(filter.PassLine(".x\r\n", 4)) << "the line continues what came before";
    EXPECT_TRUE(filter.AtLineStart());
    // A bare CR before it was already sent as a pair; the line's own CR is no LF to swallow.
    filter.Filter("a\r", 2, out);
    EXPECT_TRUE(filter.PassLine(".\r\n", 3));
    out.clear();
    filter.Filter("\n", 1, out);
    EXPECT_EQ(std::string(out.begin(), out.end()), "\r\n");
}

TEST(DataTransparency, KnowsWhetherTheDataEndsWithALineEnd)
{
    DataTransparency filter;
    filter.Reset();
    EXPECT_TRUE(filter.AtLineStart());
    std::vector<char> out;
    filter.Filter("text", 4, out);
    EXPECT_FALSE(filter.AtLineStart());
    filter.Filter("\n", 1, out);
    EXPECT_TRUE(filter.AtLineStart());
    filter.Reset();
    EXPECT_TRUE(filter.AtLineStart());
}

} // namespace
} // namespace mail
