#include "tools/mailsend/ProgressLine.h"

#include "platform/translation/Translate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace tools::mailsend {
namespace {

using namespace std::chrono_literals;

TEST(ProgressTextTest, ShowsThePartItsShareBytesRateAndTimeLeft)
{
    const struct {
        std::string part;
        std::int64_t done;
        std::int64_t size;
        double seconds;
        std::string text;
    } cases[] = {
        // Too soon for a rate.
        {"message text", 0, 7, 0, "message text: 0% 0 B of 7 B"},
        {"report.pdf", 1'500'000, 3'000'000, 1.0, "report.pdf: 50% 1.5 MB of 3.0 MB, 1.5 MB/s, 1 s left"},
        {"big.iso", 1'000'000'000, 2'500'000'000, 10.0, "big.iso: 40% 1.0 GB of 2.5 GB, 100.0 MB/s, 15 s left"},
        {"slow.bin", 1'000, 121'000, 1.0, "slow.bin: 0% 1.0 kB of 121.0 kB, 1.0 kB/s, 2 min 0 s left"},
        {"slower.bin", 1'000, 7'201'000, 1.0, "slower.bin: 0% 1.0 kB of 7.2 MB, 1.0 kB/s, 2 h 0 min left"},
        // Done: nothing left to wait for.
        {"done.bin", 3'000, 3'000, 2.0, "done.bin: 100% 3.0 kB of 3.0 kB, 1.5 kB/s"},
        {"empty.txt", 0, 0, 1.0, "empty.txt: 100% 0 B of 0 B"},
        // The size is not known yet.
        {"new.bin", 999, -1, 0, "new.bin: 999 B"},
        // 999.96 kB would round to "1000.0 kB".
        {"edge.bin", 999'960, -1, 0, "edge.bin: 1.0 MB"},
        // Long names are cut, and nothing in a name moves the cursor.
        {"a-very-long-name-of-a-file-indeed.pdf", 0, 1, 0, "a-very-long-name-of-a-f\xE2\x80\xA6: 0% 0 B of 1 B"},
        {"bad\r\x1b[2Jname", 0, 1, 0, "bad??[2Jname: 0% 0 B of 1 B"},
        // A cut keeps whole what a reader sees as one character: an emoji outside the basic
        // plane, or a letter with its mark, at the place of the cut.
        {"twenty-two-characters_\xF0\x9F\x93\x8E.pdf", 0, 1, 0,
         "twenty-two-characters_\xE2\x80\xA6: 0% 0 B of 1 B"},
        {"twenty-two-characters_e\xCC\x81.pdf", 0, 1, 0, "twenty-two-characters_\xE2\x80\xA6: 0% 0 B of 1 B"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(ProgressText(row.part, row.done, row.size, row.seconds), row.text) << row.part;
}

// A translation into French, for the words of the line only.
std::string FrenchUnits(const char* context, const char* source)
{
    static const std::map<std::string, std::string> kWords = {
        {"%1 B", "%1 o"}, {"kB", "ko"}, {"MB", "Mo"}, {"%1 of %2", "%1 sur %2"}, {"%1 s left", "encore %1 s"}};
    const auto found = kWords.find(source);
    return std::string_view(context) == "mailsend" && found != kWords.end() ? found->second : std::string(source);
}

TEST(ProgressTextTest, EveryWordOfTheLineIsTranslated)
{
    platform::translation::UseTranslator(FrenchUnits);
    const std::string text = ProgressText("report.pdf", 1'500, 30'000, 1.0);
    platform::translation::UseTranslator(nullptr);
    EXPECT_EQ(text, "report.pdf: 5% 1.5 ko sur 30.0 ko, 1.5 ko/s, encore 19 s");
}

// What the line wrote on its terminal, here a temporary file.
class ProgressLineTest : public testing::Test {
protected:
    std::string Written()
    {
        std::fflush(file_.get());
        std::rewind(file_.get());
        std::string text;
        for (int c; (c = std::fgetc(file_.get())) != EOF;)
            text += static_cast<char>(c);
        return text;
    }

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{std::tmpfile(), &std::fclose};
    ProgressLine::Clock::time_point start_ = ProgressLine::Clock::now();
};

TEST_F(ProgressLineTest, RedrawsAFewTimesASecondAtMostAndEndsWithTheLastState)
{
    ProgressLine line(file_.get(), 250ms);
    line.Take(mail::Info_AttachmentBegin, "/tmp/folder/big.bin", start_);
    line.Take(mail::Info_AttachmentSize, "2000000", start_);
    // Two seconds of progress, an event every two milliseconds.
    for (int i = 1; i <= 1000; ++i)
        line.Take(mail::Info_AttachmentProgress, std::to_string(i * 2000), start_ + i * 2ms);
    line.End(start_ + 2001ms);
    const std::string text = Written();
    const auto draws = std::count(text.begin(), text.end(), '\r');
    // One at the start, one each quarter of a second, and the last state at the end.
    EXPECT_GE(draws, 8);
    EXPECT_LE(draws, 11);
    EXPECT_TRUE(text.starts_with("\rbig.bin: 0% 0 B of 2.0 MB\x1b[K")) << text;
    EXPECT_TRUE(text.ends_with("\rbig.bin: 100% 2.0 MB of 2.0 MB, 1.0 MB/s\x1b[K\n")) << text;
}

TEST_F(ProgressLineTest, EachPartHasItsOwnShareAndRate)
{
    ProgressLine line(file_.get(), 250ms);
    line.Take(mail::Info_BodySize, "4000", start_);
    line.Take(mail::Info_BodyProgress, "4000", start_ + 1s);
    // Too soon after the last drawing to be shown.
    line.Take(mail::Info_AttachmentBegin, "plain.txt", start_ + 1s);
    line.Take(mail::Info_AttachmentSize, "1000", start_ + 1s);
    line.Take(mail::Info_AttachmentProgress, "500", start_ + 2s);
    // Not progress: nothing drawn for it.
    line.Take(mail::Info_Reply, "250 ok", start_ + 3s);
    line.End(start_ + 3s);
    EXPECT_EQ(Written(), "\rmessage text: 0% 0 B of 4.0 kB\x1b[K"
                         "\rmessage text: 100% 4.0 kB of 4.0 kB, 4.0 kB/s\x1b[K"
                         "\rplain.txt: 50% 500 B of 1.0 kB, 500 B/s, 1 s left\x1b[K"
                         "\n");
}

TEST_F(ProgressLineTest, WritesNothingWithoutProgress)
{
    // A send that failed before its message, as a refused connection does.
    ProgressLine line(file_.get());
    line.Take(mail::Info_Connected, "127.0.0.1", start_);
    line.End(start_ + 1s);
    line.End(start_ + 2s);
    EXPECT_EQ(Written(), "");
}

} // namespace
} // namespace tools::mailsend
