#include "platform/translation/Translate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::translation::Substitute;
using platform::translation::Translate;
using platform::translation::UseTranslator;

TEST(Substitute, PutsEachArgumentInPlaceInOnePass)
{
    struct Row {
        const char* text;
        std::initializer_list<std::string_view> arguments;
        const char* expected;
    };
    const Row rows[] = {
        {"%1: the server refused %2", {"mail:25", "RCPT"}, "mail:25: the server refused RCPT"},
        {"line %2 of %1", {"a.txt", "7"}, "line 7 of a.txt"},                   // in the text's order
        {"%1 and %1 again", {"x"}, "x and x again"},                            // every place
        {"%1 %2", {"%2", "b"}, "%2 b"},                                         // an argument's own %2 stays
        {"%1%2", {"%", "1"}, "%1"},                                             // nor do pieces join into one
        {"%1 %2 %3 %4 %5 %6 %7 %8 %9", {"a", "b", "c", "d", "e", "f", "g", "h", "i"}, "a b c d e f g h i"},
        {"%10", {"x"}, "x0"},                                                   // one digit names an argument
        {"%3 stays", {"a", "b"}, "%3 stays"},                                   // no third argument
        {"100% sure", {"a"}, "100% sure"},                                      // a lone %
        {"ends with %", {"a"}, "ends with %"},
        {"%%1", {"a"}, "%a"},
        {"%0 %a", {"a"}, "%0 %a"},
        {"", {"a"}, ""},
        {"no places", {}, "no places"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Substitute(row.text, row.arguments), row.expected) << row.text;
}

std::string Shouted(const char* context, const char* source)
{
    return std::string(context) + ":" + source + "!";
}

TEST(Translate, GivesTheSourceUntilATranslatorIsInUse)
{
    const char* source = "the body file \"%1\" is larger than 16 MB, too large for a message text";
    EXPECT_EQ(Translate("mailsend", source), source);
    UseTranslator(Shouted);
    EXPECT_EQ(Translate("mailsend", "standard input"), "mailsend:standard input!");
    UseTranslator(nullptr);
    EXPECT_EQ(Translate("mailsend", "standard input"), "standard input");
}

} // namespace
