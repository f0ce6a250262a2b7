#include "tools/mailsend/EventPrinter.h"

#include "tools/mailsend/EventLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tools::mailsend {
namespace {

std::string ReadBack(std::FILE* file)
{
    std::rewind(file);
    std::string text;
    char block[65536];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
        text.append(block, got);
    return text;
}

// Many pieces, some texts larger than a piece, texts that need escapes: the printing thread
// prints every event as its line, in order.
TEST(EventPrinterTest, PrintsEveryEventInOrderAcrossPieces)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::string expected;
    {
        EventPrinter printer(file, 4096);
        for (int i = 0; i < 20000; ++i) {
            std::string text = "line " + std::to_string(i) + "\r\n";
            if (i % 997 == 0)
                text = std::string(10000 + i, 'x') + "\\ \xFC";
            const bool error = i % 5 == 0;
            printer.Print(error ? "error" : "info", i, error ? "Error_Unknown" : "Info_Sending", text);
            AppendEventLine(expected, error ? "error" : "info", i, error ? "Error_Unknown" : "Info_Sending", text);
        }
        printer.PrintDone();
        expected += kDoneLine;
        EXPECT_TRUE(printer.Flush());
        EXPECT_EQ(ReadBack(file), expected);
        // Events after a flush start the thread again.
        printer.Print("info", 3, "", std::string(5000, 'y'));
        AppendEventLine(expected, "info", 3, "", std::string(5000, 'y'));
    }
    EXPECT_EQ(ReadBack(file), expected);
    std::fclose(file);
}

// Runs of line events among single events, across pieces and in runs larger than a piece:
// each run prints the lines of its events, in its place.
TEST(EventPrinterTest, PrintsRunsOfLineEventsInTheirPlace)
{
    std::string text;
    for (int i = 0; i < 76 * 200; ++i)
        text += static_cast<char>('A' + i % 26);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::string expected;
    const auto expect = [&expected](mail::SendMailInfo info, const std::string& line) {
        AppendEventLine(expected, "info", info, mail::InfoName(info), line);
    };
    {
        EventPrinter printer(file, 4096);
        std::int64_t progress = 57;
        for (int i = 0; i < 300; ++i) {
            const std::size_t lines = 1 + static_cast<std::size_t>(i * 37 % 200);
            const mail::EncodedLineEvents run{text.data(), 76, lines, progress, 57, i % 3 == 1, i % 3 == 0};
            printer.PrintLines(run);
            mail::ForEachLineEvent(run, expect);
            progress += 57 * static_cast<std::int64_t>(lines);
            printer.Print("info", mail::Info_Reply, "Info_Reply", "250 ok " + std::to_string(i));
            expect(mail::Info_Reply, "250 ok " + std::to_string(i));
        }
        EXPECT_TRUE(printer.Flush());
    }
    EXPECT_EQ(ReadBack(file), expected);
    std::fclose(file);
}

// More kinds of event than the printer keeps names for at once: each line keeps its own name.
TEST(EventPrinterTest, PrintsMoreNamesThanItKeepsAtOnce)
{
    std::vector<std::string> names;
    for (int i = 0; i < 700; ++i)
        names.push_back("Info_Name" + std::to_string(i));
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::string expected;
    {
        EventPrinter printer(file, 4096);
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 700; ++i) {
                printer.Print("info", i, names[i], "text " + std::to_string(round));
                AppendEventLine(expected, "info", i, names[i], "text " + std::to_string(round));
            }
        }
        EXPECT_TRUE(printer.Flush());
    }
    EXPECT_EQ(ReadBack(file), expected);
    std::fclose(file);
}

// A stream that cannot take the bytes: the flush says so, whether the failure came in the
// printing thread or in the last piece.
TEST(EventPrinterTest, FlushReportsAFailedWrite)
{
    for (const int events : {1, 5000}) {
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        std::setvbuf(full, nullptr, _IONBF, 0);
        {
            EventPrinter printer(full, 4096);
            for (int i = 0; i < events; ++i)
                printer.Print("info", 1, "Info_Reply", "250 a reply that does not fit");
            EXPECT_FALSE(printer.Flush()) << events << " events";
        }
        std::fclose(full);
    }
}

} // namespace
} // namespace tools::mailsend
