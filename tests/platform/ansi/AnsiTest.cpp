#include "platform/ansi/Ansi.h"
#include "platform/ansi/AnsiCase.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::ansi;

TEST(Ansi, EveryByteSurvivesARoundTrip)
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all.push_back(static_cast<char>(byte));
    EXPECT_EQ(FromQString(ToQString(all)), all);
    EXPECT_EQ(FromUtf8(ToUtf8(all)), all);
}

TEST(Ansi, CharactersOfTheCodePage)
{
    struct Case {
        const char* ansi;
        const char16_t* unicode;
    } cases[] = {
        {"plain", u"plain"},
        {"\x80", u"\u20AC"},         // euro sign
        {"\x8A\x9A", u"\u0160\u0161"}, // S and s with caron
        {"\x93q\x94", u"\u201Cq\u201D"},
        {"J\xF6rg", u"J\u00F6rg"},
        {"\xA0\xFF", u"\u00A0\u00FF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToQString(c.ansi), QString::fromUtf16(c.unicode)) << c.ansi;
        EXPECT_EQ(FromQString(QString::fromUtf16(c.unicode)), c.ansi) << c.ansi;
    }
}

TEST(Ansi, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ(FromQString(QString::fromUtf16(u"a\u0416b")), "a?b");
    EXPECT_EQ(FromQString(QString::fromUtf16(u"\U0001F600")), "?");
    EXPECT_EQ(FromUtf8("\xE2\x82\xAC \xD0\x96"), "\x80 ?");
}

TEST(AnsiCase, LettersOfTheCodePageMatchTheirCapitals)
{
    EXPECT_TRUE(SameText("Options", "OPTIONS"));
    EXPECT_TRUE(SameText("\xE9t\xE9", "\xC9T\xC9")); // été
    EXPECT_TRUE(SameText("\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F"));
    EXPECT_FALSE(SameText("\xF7", "\xD7")); // division and multiplication signs have no case
    EXPECT_FALSE(SameText("abc", "abcd"));
    EXPECT_EQ(ToLower("Notepad.EXE \xC0"), "notepad.exe \xE0");
}

} // namespace
