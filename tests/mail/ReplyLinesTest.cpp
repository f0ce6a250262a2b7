// The server's bytes as reply lines, however its reads cut them.
#include "mail/Session/ReplyLines.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace mail {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// What one call of the helper gathers: lines from all reads together, but one outcome for each
// read.
struct Taken {
    std::vector<std::string> lines;
    std::vector<ReplyLines::Outcome> outcomes;
    std::string overlong;
};

// Feeds each read in turn; the taker asks for `next` after the line `at`.
Taken Feed(ReplyLines& reader, const std::vector<std::string>& reads, const std::string& at = {},
           ReplyLines::Next next = ReplyLines::Next::More)
{
    // With the defaults an empty line equals `at` too, which does no harm because `next` is then
    // More as well.
    Taken taken;
    for (const std::string& read : reads)
        taken.outcomes.push_back(reader.Feed(
            read,
            [&](const std::string& line) {
                taken.lines.push_back(line);
                return line == at ? next : ReplyLines::Next::More;
            },
            taken.overlong));
    return taken;
}

TEST(ReplyLinesTest, LinesEndAtCrLfOrABareLfAcrossReads)
{
    // In the row cut inside a line, the CR that ends the second read is held until the LF opens
    // the third, and neither gets into the line. The last row gives its length, 20, because a
    // string made from the bare literal would stop at the zero byte.
    const struct {
        const char* what;
        std::vector<std::string> reads;
        std::vector<std::string> lines;
        std::string pending;
    } cases[] = {
        {"one read", {"220 a\r\n250 b\r\n"}, {"220 a", "250 b"}, ""},
        {"a bare LF", {"220 a\n250 b\r\n"}, {"220 a", "250 b"}, ""},
        {"cut inside a line", {"22", "0 ready\r", "\n25"}, {"220 ready"}, "25"},
        {"an empty line", {"\r\n\n"}, {"", ""}, ""},
        {"a CR inside a line stays", {"a\rb\r\n"}, {"a\rb"}, ""},
        {"the text ends at a zero byte", {std::string("250 ok\r\n25\0 hidden\r\n", 20)}, {"250 ok"}, "25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReplyLines reader;
        EXPECT_EQ(Feed(reader, c.reads).lines, c.lines);
        EXPECT_EQ(reader.Pending(), c.pending);
    }
}

TEST(ReplyLinesTest, WhatTheTakerAsksForComesNext)
{
    ReplyLines stopped;
    // The "2" was complete in the same read, yet it is not handed over once the taker has asked to
    // stop.
    const Taken stop = Feed(stopped, {"1\r\n2\r\n3"}, "1", ReplyLines::Next::Stop);
    EXPECT_THAT(stop.lines, ElementsAre("1"));
    EXPECT_THAT(stop.outcomes, ElementsAre(ReplyLines::Outcome::Ended));

    // What came behind the line counts for nothing, and the next read starts afresh.
    ReplyLines dropped;
    // The unfinished "25" is dropped along with the injected line. Were it kept, the second read
    // would complete it to "250 real" instead of giving "0 real".
    const Taken drop = Feed(dropped, {"220 go\r\n250 injected\r\n25", "0 real\r\n"}, "220 go", ReplyLines::Next::DropRest);
    EXPECT_THAT(drop.lines, ElementsAre("220 go", "0 real"));
    EXPECT_THAT(drop.outcomes, ElementsAre(ReplyLines::Outcome::Taken, ReplyLines::Outcome::Taken));

    // A read whose text is empty ends the reading.
    ReplyLines empty;
    EXPECT_THAT(Feed(empty, {std::string("\0abc\r\n", 6)}).outcomes, ElementsAre(ReplyLines::Outcome::Ended));
}

TEST(ReplyLinesTest, NoLineOrRestIsLongerThanAReplyLine)
{
    // The limit is on the text without its line end: kMaxLine characters and a CR LF are still
    // taken. It holds across reads as well, so a rest that grows piece by piece is measured as a
    // whole.
    const std::string longest(ReplyLines::kMaxLine, 'x');
    const struct {
        const char* what;
        std::vector<std::string> reads;
        ReplyLines::Outcome last;
        std::size_t overlong;
    } cases[] = {
        {"the longest line", {longest + "\r\n"}, ReplyLines::Outcome::Taken, 0},
        {"a line longer", {longest + "y\r\n"}, ReplyLines::Outcome::Overlong, ReplyLines::kMaxLine + 1},
        {"the longest rest", {longest.substr(0, 100), longest.substr(100)}, ReplyLines::Outcome::Taken, 0},
        {"a rest longer", {longest, "y"}, ReplyLines::Outcome::Overlong, ReplyLines::kMaxLine + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReplyLines reader;
        const Taken taken = Feed(reader, c.reads);
        // Earlier outcomes are left out because in the last row the first read is still within the
        // limit and the one character after it goes beyond.
        EXPECT_EQ(taken.outcomes.back(), c.last);
        EXPECT_EQ(taken.overlong.size(), c.overlong);
    }
    ReplyLines reader;
    // A complete line behind the overlong one, in the same read, does not reach the taker.
    EXPECT_THAT(Feed(reader, {longest + "y\r\n250 after\r\n"}).lines, IsEmpty());
}

} // namespace
} // namespace mail
