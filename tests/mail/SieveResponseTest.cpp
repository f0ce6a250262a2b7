// The ManageSieve server's lines as the reader cuts them, fed in one piece and byte by byte.
#include "mail/ManageSieve/ResponseReader.h"

#include <gmock/gmock.h>

#include <algorithm>

#include <string>
#include <vector>

namespace mail::sieve {
namespace {

using Kind = Token::Kind;

Token A(const std::string& text) { return {Kind::Atom, text}; }
Token S(const std::string& text) { return {Kind::String, text}; }
const Token kOpen{Kind::Open, {}};
const Token kClose{Kind::Close, {}};

struct ReadCase {
    const char* name;
    std::string wire;
    std::vector<Line> lines;
};

const std::vector<ReadCase> kGood = {
    {"Capabilities",
     "\"IMPLEMENTATION\" \"Dovecot Pigeonhole\"\r\n\"SASL\" \"PLAIN LOGIN\"\r\n\"STARTTLS\"\r\nOK \"ready.\"\r\n",
     {{S("IMPLEMENTATION"), S("Dovecot Pigeonhole")}, {S("SASL"), S("PLAIN LOGIN")}, {S("STARTTLS")}, {A("OK"), S("ready.")}}},
    {"ALiteralHoldsLineEndsAndQuotes",
     "{21}\r\nrequire \"x\";\r\nkeep;\r\n\r\nOK\r\n",
     {{S("require \"x\";\r\nkeep;\r\n")}, {A("OK")}}},
    {"ANonSynchronizingLiteralAndAnEmptyOne", "{3+}\r\nabc {0}\r\n\r\n", {{S("abc"), S("")}}},
    {"EscapesInQuotedStrings", "NO \"a \\\"b\\\" \\\\ c\"\r\n", {{A("NO"), S("a \"b\" \\ c")}}},
    {"AResponseCodeWithAnArgument",
     "NO (QUOTA/MAXSIZE) \"too big\"\r\nOK (TAG \"t1\") \"done\"\r\n",
     {{A("NO"), kOpen, A("QUOTA/MAXSIZE"), kClose, S("too big")}, {A("OK"), kOpen, A("TAG"), S("t1"), kClose, S("done")}}},
    {"ABareLineFeedEndsALine", "\"x\" ACTIVE\nOK\n", {{S("x"), A("ACTIVE")}, {A("OK")}}},
    {"UTF8InAStringIsKept", "\"r\xC3\xA8gles\"\r\n", {{S("r\xC3\xA8gles")}}},
};

class SieveReaderGood : public testing::TestWithParam<ReadCase> {};

std::vector<Line> ReadAll(ResponseReader& reader)
{
    std::vector<Line> lines;
    Line line;
    while (reader.Next(line) == ResponseReader::Status::Line)
        lines.push_back(line);
    return lines;
}

TEST_P(SieveReaderGood, InOnePiece)
{
    ResponseReader reader;
    reader.Feed(GetParam().wire.data(), GetParam().wire.size());
    EXPECT_EQ(ReadAll(reader), GetParam().lines);
    Line rest;
    EXPECT_EQ(reader.Next(rest), ResponseReader::Status::NeedMore);
}

TEST_P(SieveReaderGood, ByteByByte)
{
    ResponseReader reader;
    std::vector<Line> lines;
    for (const char c : GetParam().wire) {
        reader.Feed(&c, 1);
        for (const Line& line : ReadAll(reader))
            lines.push_back(line);
    }
    EXPECT_EQ(lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Lines, SieveReaderGood, testing::ValuesIn(kGood),
                         [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// `count` lines, each the quoted `text`.
std::string Lines(const std::string& text, int count)
{
    std::string wire;
    for (int i = 0; i < count; ++i)
        wire += "\"" + text + "\"\r\n";
    return wire;
}

struct BadCase {
    const char* name;
    std::string wire;
    const char* problem;
};

const std::vector<BadCase> kBad = {
    {"ALineEndInAQuotedString", "OK \"a\r\nb\"\r\n", "A line end inside a quoted string"},
    {"ALiteralWithoutItsLineEnd", "{3}abc\r\n", "A malformed literal"},
    {"ALiteralWithoutDigits", "{}\r\n", "A malformed literal"},
    {"AnOverlongLiteral", "{99999999}\r\n", "A literal longer than 4194304 bytes"},
    {"AnEndlessLine", std::string(ResponseReader::kMaxLine + 10, 'a'), "A line longer than 8192 bytes"},
    {"ABareCarriageReturn", "OK\rNO\r\n", "A CR without its LF"},
    // Refused at the second literal's head, before its octets.
    {"LiteralsBeyondAResponse",
     "{4194304}\r\n" + std::string(4194304, 's') + " {4194304}\r\n",
     "A response longer than 8388608 bytes"},
};

class SieveReaderBad : public testing::TestWithParam<BadCase> {};

TEST_P(SieveReaderBad, IsRefused)
{
    ResponseReader reader;
    reader.Feed(GetParam().wire.data(), GetParam().wire.size());
    Line line;
    EXPECT_EQ(reader.Next(line), ResponseReader::Status::Bad);
    EXPECT_EQ(reader.Problem(), GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(Lines, SieveReaderBad, testing::ValuesIn(kBad),
                         [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// Data lines count towards their response's limit; after OK the count starts again.
TEST(SieveReaderLimits, AResponseHasTheWholeLimitAndNoMore)
{
    const std::string nearly = Lines(std::string(8000, 'n'), 1000);
    ResponseReader reader;
    for (const std::string& wire : {nearly + "OK\r\n", nearly + "OK\r\n", nearly + nearly}) {
        reader.Feed(wire.data(), wire.size());
        ReadAll(reader);
    }
    Line line;
    EXPECT_EQ(reader.Next(line), ResponseReader::Status::Bad);
    EXPECT_EQ(reader.Problem(), "A response longer than 8388608 bytes");
    // Refused at the byte that passed the limit, and nothing of the third read beyond it.
    EXPECT_EQ(reader.Examined(), 2 * (nearly.size() + 4) + 8388608 + 1);
}

// However the bytes are cut, the reader goes on where it stopped: it looks at each byte once,
// a literal's among them, where reading from the line's start again would grow with the square.
TEST(SieveReaderLimits, EachByteIsReadOnceInAnyCutting)
{
    std::string wire;
    for (int i = 0; i < 100; ++i)
        wire += "{65536}\r\n" + std::string(65536, static_cast<char>('a' + i % 26)) + " ";
    wire += "\r\nOK \"done\"\r\n";
    for (const std::size_t piece : {std::size_t{1}, std::size_t{4096}, std::size_t{100000}}) {
        ResponseReader reader;
        std::vector<Line> lines;
        for (std::size_t at = 0; at < wire.size(); at += piece) {
            reader.Feed(wire.data() + at, std::min(piece, wire.size() - at));
            for (Line& line : ReadAll(reader))
                lines.push_back(std::move(line));
        }
        ASSERT_EQ(lines.size(), 2u) << piece;
        ASSERT_EQ(lines[0].size(), 100u);
        EXPECT_EQ(lines[0][99], S(std::string(65536, 'v')));
        EXPECT_EQ(reader.Examined(), wire.size()) << piece;
    }
}

TEST(SieveResponse, OkNoAndByeWithTheirCodesAndTexts)
{
    Response response;
    EXPECT_TRUE(ReadResponse({A("no"), kOpen, A("quota/maxscripts"), kClose, S("Too many")}, response));
    EXPECT_EQ(response.kind, Response::Kind::No);
    EXPECT_EQ(response.code, "QUOTA/MAXSCRIPTS");
    EXPECT_EQ(response.text, "Too many");
    EXPECT_TRUE(ReadResponse({A("BYE"), S("Disconnected for inactivity.")}, response));
    EXPECT_EQ(response.kind, Response::Kind::Bye);
    EXPECT_EQ(response.code, "");
    EXPECT_EQ(response.text, "Disconnected for inactivity.");
    EXPECT_TRUE(ReadResponse({A("Ok")}, response));
    EXPECT_EQ(response.kind, Response::Kind::Ok);
    EXPECT_EQ(response.text, "");
    EXPECT_FALSE(ReadResponse({S("OK")}, response)); // a string is data, never a response
    EXPECT_FALSE(ReadResponse({A("OKAY")}, response));
}

} // namespace
} // namespace mail::sieve
