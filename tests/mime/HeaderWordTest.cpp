#include "mime/HeaderWord.h"

#include <gtest/gtest.h>

#include <string>

namespace mime {
namespace {

TEST(HeaderWordTest, EncodesOnlyValuesWithEightBitBytes)
{
    const struct {
        std::string value;
        std::string expected;
    } cases[] = {
        {"Hello world", "Hello world"},
        {"", ""},
        {"tab\there ~", "tab\there ~"},
        {"Gr\xFC\xDF" "e", "=?ISO-8859-1?Q?Gr=FC=DFe?="},
        {"\xC4_b?", "=?ISO-8859-1?Q?=C4=5Fb=3F?="},
        {"\xE9\tb", "=?ISO-8859-1?Q?=E9=09b?="},
        {"\x7F", "=?ISO-8859-1?Q?=7F?="},
        {"a=b\xFF", "=?ISO-8859-1?Q?a=3Db=FF?="},
        {std::string("\x00\x1F\xA0", 3), "=?ISO-8859-1?Q?=00=1F=A0?="},
        // Spaces at either end and the characters a phrase would escape stand as they are.
        {" J\xF6rg (Ops), <x@y.z>; \"q\": ", "=?ISO-8859-1?Q?_J=F6rg_(Ops),_<x@y.z>;_\"q\":_?="},
    };
    for (const auto& row : cases)
        EXPECT_EQ(EncodeHeaderWord(row.value), row.expected) << row.value;
}

TEST(HeaderWordTest, LongValueStaysOneWord)
{
    std::string value(400, '\xE9');
    std::string expected = "=?ISO-8859-1?Q?";
    for (int i = 0; i < 400; ++i)
        expected += "=E9";
    expected += "?=";
    EXPECT_EQ(EncodeHeaderWord(value), expected);
}

TEST(HeaderWordTest, EncodesTheValueOfALine)
{
    const struct {
        std::string line;
        std::string expected;
    } cases[] = {
        {"Subject: Hello world", "Subject: Hello world  "},
        {"Subject: Gr\xFC\xDF" "e", "Subject: =?ISO-8859-1?Q?Gr=FC=DFe?=  "},
        {"Subject: ", "Subject:   "},
        {"X-Flag:yes", "X-Flag:yes"},
        {"", ""},
        {"X-Flag:yes: \xE9", "X-Flag:yes: =?ISO-8859-1?Q?=E9?=  "},
        {"Subject: a: \xE9", "Subject: =?ISO-8859-1?Q?a:_=E9?=  "},
        {"Keywords:  \xE9", "Keywords: =?ISO-8859-1?Q?_=E9?=  "},
        {"\xE9: \xE9", "\xE9: =?ISO-8859-1?Q?=E9?=  "},
    };
    for (const auto& row : cases)
        EXPECT_EQ(EncodeHeaderLine(row.line), row.expected) << row.line;
}

TEST(HeaderWordTest, LineKeepsTheFirst999CharactersOfItsValue)
{
    const std::string plain = std::string(999, 'a');
    EXPECT_EQ(EncodeHeaderLine("Subject: " + plain + "bcd"), "Subject: " + plain + "  ");
    EXPECT_EQ(EncodeHeaderLine("Subject: " + plain), "Subject: " + plain + "  ");

    // The cut comes before encoding: a byte above 126 after the first 999 causes none.
    EXPECT_EQ(EncodeHeaderLine("Subject: " + plain + "\xE9"), "Subject: " + plain + "  ");
    std::string word = "=?ISO-8859-1?Q?" + std::string(998, 'a') + "=E9?=";
    EXPECT_EQ(EncodeHeaderLine("Subject: " + std::string(998, 'a') + "\xE9\xE9"), "Subject: " + word + "  ");
}

} // namespace
} // namespace mime
