#include "app/rules/RuleFormats.h"

#include <gtest/gtest.h>

namespace {

using namespace gorvane::rules;

std::string Header() { return std::string("\x01\x00\x00\x00\x02\x00", 6); }

TEST(PegasusRecord, AddressPaddedWithZeroBytesToNinety)
{
    struct Case {
        std::string address;
        std::string field; // the 90 bytes after the header
    } cases[] = {
        {"a", "a" + std::string(89, '\0')},
        {"spam@example.org", "spam@example.org" + std::string(74, '\0')},
        {std::string(89, 'b'), std::string(89, 'b') + '\0'},
        {std::string(90, 'c'), std::string(90, 'c')},
        {std::string(95, 'd'), std::string(90, 'd')},
    };
    for (const Case& c : cases) {
        std::string record = PegasusRecord(c.address);
        ASSERT_EQ(record.size(), 96u) << c.address.size();
        EXPECT_EQ(record.substr(0, 6), Header());
        EXPECT_EQ(record.substr(6), c.field) << c.address.size();
    }
}

TEST(PegasusRecord, BytesAboveSevenBitKept)
{
    std::string record = PegasusRecord("j\xf6rg@example.org");
    EXPECT_EQ(record[7], '\xf6');
}

TEST(TextBlocks, EudoraLines)
{
    std::vector<std::string> expected = {
        "rule From:Ban on spam@example.org", "transfer Trash.mbx", "incoming", "header From:",
        "verb contains", "value spam@example.org", "conjunction ignore", "header ", "verb contains", "value ",
    };
    EXPECT_EQ(EudoraBlock("spam@example.org"), expected);
}

TEST(TextBlocks, NetscapeLines)
{
    std::vector<std::string> expected = {
        "name=\"Ban On spam@example.org\"", "enabled=\"yes\"", "description=\"Gorvane v1.0 Ban\"",
        "type=\"1\"", "action=\"Delete\"", "condition=\"(from,contains,spam@example.org)\"",
    };
    EXPECT_EQ(NetscapeBlock("spam@example.org"), expected);
}

} // namespace
