#include "platform/shell/CommandLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::shell::SplitCommandLine;

struct Row {
    const char* line;
    const char* program;
    const char* argument;
};

constexpr Row kRows[] = {
    {"notepad /home/user/Gorvane.dat", "notepad", "/home/user/Gorvane.dat"},
    {"notepad /home/user/My Programs/Gorvane.dat", "notepad", "/home/user/My Programs/Gorvane.dat"},
    {"notepad    /tmp/a b.dat   ", "notepad", "/tmp/a b.dat"},
    {"notepad\t/tmp/x.dat\t", "notepad", "/tmp/x.dat"},
    {"notepad \"/tmp/a b.dat\"", "notepad", "/tmp/a b.dat"},
    {"notepad \"/tmp/open", "notepad", "\"/tmp/open"},
    {"notepad.exe C:\\PMAIL\\Gorvane.dat", "notepad.exe", "C:\\PMAIL\\Gorvane.dat"},
    {"C:\\WINDOWS\\notepad.exe C:\\x.dat", "C:\\WINDOWS\\notepad.exe", "C:\\x.dat"},
    {"\"C:\\Program Files\\Editor\\edit.exe\" /tmp/y.dat", "C:\\Program Files\\Editor\\edit.exe", "/tmp/y.dat"},
    {"\"/opt/my tools/run\"/tmp/z", "/opt/my tools/run", "/tmp/z"},
    {"\"/opt/unclosed quote", "/opt/unclosed quote", ""},
    {"   notepad x", "notepad", "x"},
    {"notepad", "notepad", ""},
    {"notepad    ", "notepad", ""},
    {"notepad \"\"", "notepad", ""},
    {"", "", ""},
    {"   ", "", ""},
};

TEST(SplitCommandLine, TakesTheFirstTokenAsProgramAndTheWholeTailAsOneArgument)
{
    for (const Row& row : kRows) {
        const auto split = SplitCommandLine(row.line);
        EXPECT_EQ(split.program, row.program) << "line: [" << row.line << "]";
        EXPECT_EQ(split.argument, row.argument) << "line: [" << row.line << "]";
    }
}

} // namespace
