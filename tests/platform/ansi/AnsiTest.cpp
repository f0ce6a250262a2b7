#include "platform/ansi/Ansi.h"
#include "platform/ansi/TextCase.h"
#include "platform/ansi/Utf8.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::ansi;
using namespace std::string_literals;

TEST(Ansi, EveryByteSurvivesARoundTrip)
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all.push_back(static_cast<char>(byte));
    const std::string utf8 = ToUtf8(all);
    EXPECT_TRUE(IsUtf8(utf8));
    EXPECT_EQ(CharacterCount(utf8), 256u);
    EXPECT_EQ(FromUtf8(utf8), all);
}

TEST(Ansi, CharactersOfTheCodePage)
{
    struct Case {
        std::string windows1252;
        std::string utf8;
    } cases[] = {
        {"plain", "plain"},
        {"\x80", "\xE2\x82\xAC"},                      // euro sign
        {"\x8A\x9A", "\xC5\xA0\xC5\xA1"},              // S and s with caron
        {"\x93q\x94", "\xE2\x80\x9Cq\xE2\x80\x9D"},    // curly quotes
        {"J\xFCrgen", "J\xC3\xBCrgen"},
        {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
        {"\x81\x9D", "\xC2\x81\xC2\x9D"},              // unassigned: the C1 controls
        {"a\0b"s, "a\0b"s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToUtf8(c.windows1252), c.utf8) << c.utf8;
        EXPECT_EQ(FromUtf8(c.utf8), c.windows1252) << c.utf8;
        EXPECT_EQ(FirstLacking(c.utf8), "") << c.utf8;
    }
}

TEST(Ansi, CharactersOutsideTheCodePageAreRefusedAndNamed)
{
    struct Case {
        const char* utf8;
        const char* lacking;
    } cases[] = {
        {"ay\xC5\x9F" "e", "\xC5\x9F"},               // Turkish s with cedilla
        {"\xC4\xB0ndirilenler", "\xC4\xB0"},          // capital I with dot
        {"J\xC3\xBCrgen \xCE\xB1", "\xCE\xB1"},       // Greek alpha after a letter the code page has
        {"\xE6\x9D\xB1\xE4\xBA\xAC", "\xE6\x9D\xB1"}, // CJK
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},     // emoji
        {"a\xFC" "b", "\xFC"},                        // not UTF-8 at all
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FromUtf8(c.utf8), std::nullopt) << c.utf8;
        EXPECT_EQ(FirstLacking(c.utf8), c.lacking) << c.utf8;
    }
}

TEST(Ansi, TextFromBytesKeepsUtf8AndTakesTheRestForWindows1252)
{
    EXPECT_EQ(TextFromBytes("Ay\xC5\x9F" "e"), "Ay\xC5\x9F" "e");
    EXPECT_EQ(TextFromBytes("J\xFCrgen \x80"), "J\xC3\xBCrgen \xE2\x82\xAC");
    EXPECT_EQ(TextFromBytes("plain"), "plain");
}

TEST(Utf8, WellFormedSequencesOnly)
{
    struct Case {
        const char* text;
        bool utf8;
    } cases[] = {
        {"", true},
        {"\xC3\xBC", true},
        {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
        {"\xC0\xAF", false},         // overlong
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xE2\x82", false},         // cut short
        {"\xFC", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUtf8(c.text), c.utf8) << c.text;
}

TEST(Utf8, CountsAndCutsWholeCharacters)
{
    const std::string text = "a\xC3\xBC\xE6\x9D\xB1\xF0\x9F\x98\x80z"; // a, u-umlaut, CJK, emoji, z
    EXPECT_EQ(CharacterCount(text), 5u);
    EXPECT_EQ(FirstCharacters(text, 0), "");
    EXPECT_EQ(FirstCharacters(text, 2), "a\xC3\xBC");
    EXPECT_EQ(FirstCharacters(text, 4), "a\xC3\xBC\xE6\x9D\xB1\xF0\x9F\x98\x80");
    EXPECT_EQ(FirstCharacters(text, 9), text);
    EXPECT_EQ(FirstCharacters("\xFC\xFC\xFC", 2), "\xFC\xFC"); // a byte that is not UTF-8 is one character
}

TEST(Utf8, Utf16BothWays)
{
    EXPECT_EQ(ToUtf16("aş東😀"), u"a\u015f\u6771\U0001F600");
    EXPECT_EQ(FromUtf16(u"a\u015f\u6771\U0001F600"), "aş東😀");
    // A byte that is not UTF-8 is the Windows-1252 character it stands for.
    EXPECT_EQ(ToUtf16("J\xFCrgen \x80"), u"J\u00fcrgen \u20ac");
    // Half a surrogate pair is no text.
    EXPECT_EQ(FromUtf16(u"a\xD83D"), std::nullopt);
    EXPECT_EQ(FromUtf16(u"\xDE00" u"b"), std::nullopt);
    EXPECT_EQ(FromUtf16(u"\xD83Dx"), std::nullopt);
}

TEST(TextCase, NamesMatchTheirCapitalsInEveryScript)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Options", "OPTIONS", true},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", true},              // été
        {"\xC5\xA1\xC5\x93\xC5\xBE\xC3\xBF", "\xC5\xA0\xC5\x92\xC5\xBD\xC5\xB8", true},
        {"\xCF\x83\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1", "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x8A\xCE\x91", true}, // σοφία
        {"a\xC5\x9F" "e", "A\xC5\x9E" "E", true},                      // ş Ş
        {"\xC3\xB7", "\xC3\x97", false},                               // ÷ and × have no case
        {"stra\xC3\x9F" "e", "STRASSE", false},                        // ß keeps its length
        {"abc", "abcd", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameText(c.a, c.b), c.same) << c.a << " " << c.b;
        EXPECT_EQ(FoldCase(c.a) == FoldCase(c.b), c.same) << c.a << " " << c.b;
    }
    EXPECT_EQ(AsciiLower("Notepad.EXE \xC3\x84"), "notepad.exe \xC3\x84");
}

// The letters of Latin-1 and of Windows-1252's extra row match their capitals; the signs around
// them have no case. Turkish "ı" is an "i" for a name, while "İ" is a letter of its own: Windows
// compares names by its capitals, and "İ" has no small form of one character.
TEST(TextCase, LettersMatchAndSignsStayAsTheyAre)
{
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"\xC3\xA0\xC3\xA1\xC3\xA2\xC3\xA3\xC3\xA4\xC3\xA5\xC3\xA6\xC3\xA7", "\xC3\x80\xC3\x81\xC3\x82\xC3\x83\xC3\x84\xC3\x85\xC3\x86\xC3\x87", true}, // àáâãäåæç
        {"\xC3\xB0\xC3\xB1\xC3\xB8\xC3\xBE", "\xC3\x90\xC3\x91\xC3\x98\xC3\x9E", true}, // ðñøþ
        {"\xC5\xA1\xC5\x93\xC5\xBE", "\xC5\xA0\xC5\x92\xC5\xBD", true},                   // šœž (0x9A 0x9C 0x9E)
        {"\xC3\xBF", "\xC5\xB8", true},                                                    // ÿ Ÿ
        {"\xC2\xB5", "\xCE\x9C", true},                                                    // micro sign is mu
        {"\xC3\x9F", "\xE1\xBA\x9E", true},                                                // ß ẞ
        {"\xC4\xB1", "I", true},                                                           // ı I
        {"\xC4\xB1", "i", true},
        {"\xC4\xB0", "i", false},                                                          // İ i
        {"\xC4\xB0", "I", false},
        {"\xC4\xB0", "\xC4\xB0", true},
        {"\xE2\x82\xAC", "E", false},                                                      // € is no letter
        {"\xC2\xAA", "A", false},                                                          // ª neither
        {"\xC2\xB2", "2", false},                                                          // ² is not 2
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", false},                                   // beyond 16 bits: no case
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameText(c.a, c.b), c.same) << c.a << " " << c.b;
        EXPECT_EQ(FoldCase(c.a) == FoldCase(c.b), c.same) << c.a << " " << c.b;
    }
}

TEST(TextCase, LowerCaseMakesEachLetterSmallAndLeavesTheRest)
{
    struct Case {
        const char* given;
        const char* lowered;
    } cases[] = {
        {"WSOCK32.DLL", "wsock32.dll"},
        {"B\xC3\x9C" "CHER.example", "b\xC3\xBC" "cher.example"},                              // Ü
        {"\xC3\x80\xC3\x89\xC3\x8E\xC3\x95\xC3\x9C\xC3\x9E", "\xC3\xA0\xC3\xA9\xC3\xAE\xC3\xB5\xC3\xBC\xC3\xBE"}, // ÀÉÎÕÜÞ
        {"\xC5\xA0\xC5\x92\xC5\xBD\xC5\xB8", "\xC5\xA1\xC5\x93\xC5\xBE\xC3\xBF"},                // ŠŒŽŸ
        {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x8A\xCE\x91", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1"}, // ΣΟΦΊΑ, one σ for each Σ
        {"\xD0\x9C\xD0\x98\xD0\xA0", "\xD0\xBC\xD0\xB8\xD1\x80"},                                // МИР
        {"I\xC4\xB1", "i\xC4\xB1"},                                                               // ı is small already
        {"\xC4\xB0stanbul", "\xC4\xB0stanbul"},                                                   // İ keeps its dot
        {"\xC3\x9F\xE2\x82\xAC\xC3\x97\xC2\xA9 1-2_3", "\xC3\x9F\xE2\x82\xAC\xC3\x97\xC2\xA9 1-2_3"}, // ß€×© and signs
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\x80"},
        {"Caf\xE9", "caf\xE9"},                                                                   // not UTF-8: ASCII only
    };
    for (const Case& c : cases)
        EXPECT_EQ(LowerCase(c.given), c.lowered) << c.given;
}

} // namespace
