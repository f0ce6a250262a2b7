/*
 * Checks that a run of encoded lines written in one go gives the same text as its events printed
 * one at a time. Written gets that text from WriteLineEvents, and OneByOne builds the expected one
 * with ForEachLineEvent and AppendEventLine. The first test pins the text literally; the second
 * compares both ways over many kinds of run.
 */
#include "tools/mailsend/LineEventsText.h"

#include "tools/mailsend/EventLine.h"

#include <gtest/gtest.h>

#include <string>

namespace tools::mailsend {
namespace {

std::string Written(const mail::EncodedLineEvents& run)
{
    // The room is an upper bound and has to be there before the write. The returned pointer marks
    // the end of the text, and the zero bytes left behind it are cut off.
    std::string out(LineEventsRoom(run), '\0');
    out.resize(static_cast<std::size_t>(WriteLineEvents(out.data(), run) - out.data()));
    return out;
}

// A run's lines are those its events print one by one.
std::string OneByOne(const mail::EncodedLineEvents& run)
{
    std::string out;
    mail::ForEachLineEvent(run, [&out](mail::SendMailInfo info, const std::string& text) {
        AppendEventLine(out, "info", info, mail::InfoName(info), text);
    });
    return out;
}

TEST(LineEventsTextTest, TwoLinesAsTheyArePrinted)
{
    // Two lines of 4 characters that each count for 57 bytes: the progress reads 57, then 57 + 57
    // = 114.
    const std::string text = "QUJD" "REVG";
    EXPECT_EQ(Written({text.data(), 4, 2, 57, 57, false, false}),
              "info 2 Info_Sending QUJD\\r\\n\n"
              "info 7 Info_AttachmentProgress 57\n"
              "info 2 Info_Sending REVG\\r\\n\n"
              "info 7 Info_AttachmentProgress 114\n");
    // Split by a pump: the first line's progress, then the second's Info_Sending alone.
    EXPECT_EQ(Written({text.data(), 4, 2, 57, 57, true, true}),
              "info 7 Info_AttachmentProgress 57\n"
              "info 2 Info_Sending REVG\\r\\n\n");
}

TEST(LineEventsTextTest, RunsPrintTheLinesOfTheirEvents)
{
    const std::string base64(76 * 300, 'Q');
    std::string escaped = base64;
    escaped[76 * 7 + 3] = '\\';
    std::string latin = base64;
    // Index 76 * 299 + 75 is the last byte of the 300 lines, so this byte sits at the very end of
    // the run.
    latin[76 * 299 + 75] = '\xFC';
    std::string utf8 = base64;
    // Two bytes replace two, so each line keeps its 76 bytes.
    utf8.replace(76 * 5, 2, "\xC3\xBC");
    // The start counts are chosen for their next step: 9'999'943 + 57 is 10'000'000, one digit
    // longer.
    const struct {
        const char* what;
        mail::EncodedLineEvents run;
    } rows[] = {
        {"a block of full lines", {base64.data(), 76, 40, 57, 57, false, false}},
        {"begins with a progress", {base64.data(), 76, 40, 57 * 9, 57, true, false}},
        {"ends with an Info_Sending", {base64.data(), 76, 40, 57, 57, false, true}},
        {"one line's progress", {base64.data(), 76, 1, 57, 57, true, false}},
        {"one line's Info_Sending", {base64.data(), 76, 1, 57, 57, false, true}},
        {"counts that gain digits", {base64.data(), 76, 300, 9'999'943, 57, false, false}},
        {"counts past sixteen digits", {base64.data(), 76, 300, 9'999'999'999'999'943, 57, true, true}},
        {"steps larger than a running count takes", {base64.data(), 76, 5, 3, 5'000'000, false, false}},
        {"short lines", {base64.data(), 3, 100, 2, 2, false, false}},
        {"a backslash to escape", {escaped.data(), 76, 300, 57, 57, false, false}},
        {"a byte of Windows-1252", {latin.data(), 76, 300, 57, 57, false, false}},
        {"UTF-8", {utf8.data(), 76, 300, 57, 57, false, false}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Written(row.run), OneByOne(row.run)) << row.what;
}

} // namespace
} // namespace tools::mailsend
