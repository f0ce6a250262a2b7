// Gorvane's block in a user's Sieve script: what each edit leaves, as whole texts. Real Sieve
// (Pigeonhole's sieve-test) judges the scripts that these make in the Dovecot tests.
#include "mail/ManageSieve/BanBlock.h"

#include <gmock/gmock.h>

#include <string>
#include <utility>
#include <vector>

namespace mail::sieve {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Word for word as scripts already on servers hold them: another wording would no longer find
// the block that an earlier run wrote.
const std::string kBegin = "# Gorvane: rejected senders. This block is rewritten by Gorvane.";
const std::string kEnd = "# Gorvane: end of rejected senders.";

std::string Block(const std::string& list, const std::string& eol = "\r\n")
{
    return kBegin + eol + "if address :is \"from\" [" + list + "] {" + eol + "    discard;" + eol + "    stop;" + eol +
           "}" + eol + kEnd + eol;
}

std::string WithoutLastLineEnd(std::string text)
{
    text.resize(text.find_last_not_of("\r\n") + 1);
    return text;
}

struct EditCase {
    const char* name;
    std::string script;
    std::vector<std::string> addresses;
    std::string expected;
    std::vector<std::string> added;
};

const std::vector<EditCase> kEdits = {
    {"EmptyScript", "", {"spam@example.org"}, Block("\"spam@example.org\""), {"spam@example.org"}},
    {"UserRulesWithoutRequireComeAfterTheBlock",
     "if header :contains \"subject\" \"x\" { keep; }\n",
     {"a@x.example"},
     Block("\"a@x.example\"", "\n") + "if header :contains \"subject\" \"x\" { keep; }\n",
     {"a@x.example"}},
    {"RequireLinesStayFirst",
     "# my rules\r\nrequire [\"fileinto\", \"reject\"];\r\nrequire \"envelope\"; # for later\r\n"
     "if header :is \"x-list\" \"a\" { fileinto \"Lists\"; }\r\n",
     {"a@x.example"},
     "# my rules\r\nrequire [\"fileinto\", \"reject\"];\r\nrequire \"envelope\"; # for later\r\n" +
         Block("\"a@x.example\"") + "if header :is \"x-list\" \"a\" { fileinto \"Lists\"; }\r\n",
     {"a@x.example"}},
    {"TwoRequiresOnOneLine",
     "require \"fileinto\"; require \"envelope\";\nkeep;\n",
     {"a@x.example"},
     "require \"fileinto\"; require \"envelope\";\n" + Block("\"a@x.example\"", "\n") + "keep;\n",
     {"a@x.example"}},
    {"ARequireAcrossLinesWithCommentsInIt",
     "require [\n  \"fileinto\", # to sort\n  \"envelope\" /* later */ ]\n;\nkeep;\n",
     {"a@x.example"},
     "require [\n  \"fileinto\", # to sort\n  \"envelope\" /* later */ ]\n;\n" + Block("\"a@x.example\"", "\n") +
         "keep;\n",
     {"a@x.example"}},
    {"ARequireOfAMultiLineString",
     "require text:\r\nfileinto\r\n.\r\n;\r\nfileinto \"x\";\r\n",
     {"a@x.example"},
     "require text:\r\nfileinto\r\n.\r\n;\r\n" + Block("\"a@x.example\"") + "fileinto \"x\";\r\n",
     {"a@x.example"}},
    {"ACommentAcrossLinesAfterTheRequireComesBeforeTheBlock",
     "require \"fileinto\"; /* sorted\n   below */\nkeep;\n",
     {"a@x.example"},
     "require \"fileinto\"; /* sorted\n   below */\n" + Block("\"a@x.example\"", "\n") + "keep;\n",
     {"a@x.example"}},
    {"MarkersInAUsersCommentAndStringAreItsText",
     "require \"vacation\";\n/*\n" + Block("\"old@x.example\"", "\n") + "*/\nvacation text:\n" + kBegin +
         "\n.\n;\n",
     {"a@x.example"},
     "require \"vacation\";\n" + Block("\"a@x.example\"", "\n") + "/*\n" + Block("\"old@x.example\"", "\n") +
         "*/\nvacation text:\n" + kBegin + "\n.\n;\n",
     {"a@x.example"}},
    {"ASemicolonInsideARequireStringIsNotItsEnd",
     "REQUIRE \"a;b\";\nkeep;\n",
     {"a@x.example"},
     "REQUIRE \"a;b\";\n" + Block("\"a@x.example\"", "\n") + "keep;\n",
     {"a@x.example"}},
    {"ABlockGainsAnAddressAndStaysInPlace",
     "require \"fileinto\";\r\n" + Block("\"a@x.example\"") + "fileinto \"Inbox\";\r\n",
     {"b@y.example"},
     "require \"fileinto\";\r\n" + Block("\"a@x.example\", \"b@y.example\"") + "fileinto \"Inbox\";\r\n",
     {"b@y.example"}},
    {"ABlockBelowANewRequireMovesUpAboveTheUsersRules",
     Block("\"a@x.example\"") + "require \"fileinto\";\r\nfileinto \"Inbox\";\r\n",
     {"b@y.example"},
     "require \"fileinto\";\r\n" + Block("\"a@x.example\", \"b@y.example\"") + "fileinto \"Inbox\";\r\n",
     {"b@y.example"}},
    {"ADuplicateIsNotAddedWhateverItsCase",
     Block("\"a@x.example\"") + "keep;\r\n",
     {"A@X.Example"},
     Block("\"a@x.example\"") + "keep;\r\n",
     {}},
    {"DuplicatesWithinOneCallGoInOnce", "", {"a@x.example", "a@x.example"}, Block("\"a@x.example\""), {"a@x.example"}},
    {"QuotesAndBackslashesAreEscaped",
     "",
     {"\"odd\\name\"@x.example"},
     Block("\"\\\"odd\\\\name\\\"@x.example\""),
     {"\"odd\\name\"@x.example"}},
    {"AnEscapedAddressReadBackIsADuplicate",
     Block("\"\\\"odd\\\\name\\\"@x.example\""),
     {"\"odd\\name\"@x.example"},
     Block("\"\\\"odd\\\\name\\\"@x.example\""),
     {}},
    {"AMarkerInsideAUserLineIsNoBlock",
     "# see " + kBegin + "\nkeep;\n",
     {"a@x.example"},
     Block("\"a@x.example\"", "\n") + "# see " + kBegin + "\nkeep;\n",
     {"a@x.example"}},
    // The block brings the line end before it, so that taking it out gives the script back.
    {"AScriptWithoutAFinalLineEnd", "require \"fileinto\";", {"a@x.example"},
     "require \"fileinto\";\r\n" + WithoutLastLineEnd(Block("\"a@x.example\"")), {"a@x.example"}},
    {"AScriptEndingInACommentWithoutALineEnd",
     "require \"fileinto\";\nrequire \"envelope\"; # the end",
     {"a@x.example"},
     "require \"fileinto\";\nrequire \"envelope\"; # the end\n" + WithoutLastLineEnd(Block("\"a@x.example\"", "\n")),
     {"a@x.example"}},
    {"ABlockAtTheEndWithoutALineEndStaysSo",
     "require \"fileinto\";\r\n" + WithoutLastLineEnd(Block("\"a@x.example\"")),
     {"b@y.example"},
     "require \"fileinto\";\r\n" + WithoutLastLineEnd(Block("\"a@x.example\", \"b@y.example\"")),
     {"b@y.example"}},
};

class SieveBanBlockTest : public testing::TestWithParam<EditCase> {};

TEST_P(SieveBanBlockTest, EditsTheScript)
{
    const EditCase& c = GetParam();
    const BanEdit edit = AddToBlock(c.script, c.addresses);
    EXPECT_EQ(edit.script, c.expected);
    EXPECT_EQ(edit.added, c.added);
}

INSTANTIATE_TEST_SUITE_P(Edits, SieveBanBlockTest, testing::ValuesIn(kEdits),
                         [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// Scripts whose shape the editor does not understand: left as they were, with the words the
// user reads under the error box.
struct RefusalCase {
    const char* name;
    std::string script;
    std::string problem;
};

const std::vector<RefusalCase> kRefusals = {
    {"ARequireWithoutItsSemicolon", "require \"fileinto\"\r\nkeep;\r\n",
     "Line 1: the require command does not end with \";\""},
    {"ARequireThatABlockWouldSplit", "# rules\nrequire [\"fileinto\" { discard;\n stop;\n",
     "Line 2: the require command names no string or list of strings"},
    {"ARequireOfAWord", "require fileinto;\n", "Line 1: the require command names no string or list of strings"},
    {"ACommandOnTheLineOfTheLastRequire", "require \"a\";\nrequire \"fileinto\"; fileinto \"All\";\n",
     "Line 2: another command follows the last require command before its line ends"},
    {"ACommandAfterACommentThatEndsOnTheRequiresLine", "require \"a\"; /* x */ keep;\n",
     "Line 1: another command follows the last require command before its line ends"},
    {"ACommandRightAfterACommentAcrossLines", "require \"a\"; /* x\n */ keep;\n",
     "Line 2: another command follows the last require command before its line ends"},
    {"ABeginLineWithoutItsEnd", kBegin + "\nif address :is \"from\" [\"a@x\"] { discard; }\n",
     "Line 1: Gorvane's block begins here but never ends"},
    {"AnEndLineWithoutItsBegin", "keep;\n" + kEnd + "\n", "Line 2: Gorvane's block ends here but does not begin before it"},
    {"TheEndLineBeforeTheBeginLine", kEnd + "\n" + kBegin + "\n",
     "Line 1: Gorvane's block ends here but does not begin before it"},
    {"TwoBlocks", Block("\"a@x\"", "\n") + "keep;\n" + Block("\"b@x\"", "\n"),
     "Line 8: Gorvane's block begins a second time"},
    {"ASecondEndLine", Block("\"a@x\"", "\n") + kEnd + "\n", "Line 7: Gorvane's block ends a second time"},
    {"AnIndentedBeginLine", "  " + kBegin + "\nkeep;\n", "Line 1: the first line of Gorvane's block does not start its line"},
    {"AnEndLineAfterOtherText", kBegin + "\nif address :is \"from\" [\"a@x\"] {\n    discard;\n    stop;\n} " + kEnd + "\n",
     "Line 5: the last line of Gorvane's block does not start its line"},
    {"ABlockInsideAnotherCommand", "if true {\n" + Block("\"a@x\"", "\n") + "}\n",
     "Line 2: Gorvane's block stands inside the braces of another command"},
    {"ABlockChangedByHand", kBegin + "\r\nif address :is \"from\" [\"a@x\"] { discard; stop; }\r\n" + kEnd + "\r\n",
     "Lines 1 to 3: Gorvane's block has been changed, so its addresses cannot be read"},
    {"ABlockWithAnEmptyList", "keep;\n" + Block("", "\n"),
     "Lines 2 to 7: Gorvane's block has been changed, so its addresses cannot be read"},
    {"ABlockWithAnAddressOfTwoLines", Block("\"a@x\", \"b\r\nc@x\""),
     "Lines 1 to 7: Gorvane's block has been changed, so its addresses cannot be read"},
    {"AStringThatNeverEnds", "require \"fileinto;\nkeep;\n", "Line 1: a quoted string begins on this line and never ends"},
    {"ACommentThatNeverEnds", "require \"a\";\n/* old rules\nkeep;\n",
     "Line 2: a comment begins on this line and never ends"},
    {"AMultiLineStringThatNeverEnds", "require \"vacation\";\nvacation text:\nback soon\n. \n",
     "Line 2: a multi-line string begins on this line and never ends"},
    {"TextAfterTextColon", "vacation text: back soon\n.\n;\n", "Line 1: something other than a comment follows \"text:\""},
    {"ANulByte", "keep;\n# a" + std::string(1, '\0') + "b\n", "Line 2: the script holds a NUL byte"},
    // Counted as the user's script has them, with the block that is taken out.
    {"TheLineOfARequireBelowABlock", Block("\"a@x\"") + "require \"fileinto\"\r\nkeep;\r\n",
     "Line 7: the require command does not end with \";\""},
};

class SieveBanBlockRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(SieveBanBlockRefusalTest, LeavesTheScriptAsItWas)
{
    const RefusalCase& c = GetParam();
    const BanEdit edit = AddToBlock(c.script, {"spam@example.org"});
    EXPECT_EQ(edit.problem, c.problem);
    EXPECT_EQ(edit.script, c.script);
    EXPECT_THAT(edit.added, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Refusals, SieveBanBlockRefusalTest, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Taking the block out, as un-banning will: the user's bytes, whatever the block's place.
struct SplitCase {
    const char* name;
    std::string script;
    std::string rest;
    std::vector<std::string> banned;
};

const std::vector<SplitCase> kSplits = {
    {"NoBlock", "keep;\n# " + kBegin + "\n", "keep;\n# " + kBegin + "\n", {}},
    {"ABlockAfterTheRequires", "require \"a\";\r\n" + Block("\"x@a\", \"Y@b\", \"y@B\"") + "keep;\r\n",
     "require \"a\";\r\nkeep;\r\n", {"x@a", "Y@b"}},
    {"ABlockWithLinesOfBothEnds", "keep;\n" + kBegin + "\r\nif address :is \"from\" [\"x@a\"] {\n    discard;\r\n"
     "    stop;\n}\n" + kEnd + "\r\nstop;\n", "keep;\nstop;\n", {"x@a"}},
    {"ABlockEndingTheScriptTakesTheLineEndBeforeIt", "keep;\r\n" + WithoutLastLineEnd(Block("\"x@a\"")), "keep;",
     {"x@a"}},
    {"ABlockThatIsTheWholeScript", WithoutLastLineEnd(Block("\"x@a\"")), "", {"x@a"}},
    {"ALineEndThatEndsAMultiLineStringStaysWithIt",
     "vacation text:\nback\n.\n" + WithoutLastLineEnd(Block("\"x@a\"", "\n")), "vacation text:\nback\n.\n",
     {"x@a"}},
};

class SieveBlockSplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SieveBlockSplitTest, TakesTheBlockOut)
{
    const SplitCase& c = GetParam();
    const BlockSplit split = SplitBlock(c.script);
    EXPECT_EQ(split.problem, "");
    EXPECT_EQ(split.rest, c.rest);
    EXPECT_EQ(split.banned, c.banned);
}

INSTANTIATE_TEST_SUITE_P(Splits, SieveBlockSplitTest, testing::ValuesIn(kSplits),
                         [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(SieveBanBlock, AScriptItDoesNotUnderstandIsNotSplit)
{
    const BlockSplit split = SplitBlock(kBegin + "\nkeep;\n");
    EXPECT_EQ(split.problem, "Line 1: Gorvane's block begins here but never ends");
    EXPECT_EQ(split.rest, "");
    EXPECT_THAT(split.banned, IsEmpty());
}

TEST(SieveBanBlock, TheAddressesOfABlockAreReadBack)
{
    EXPECT_THAT(BannedAddresses("keep;\n"), IsEmpty());
    EXPECT_THAT(BannedAddresses("x\n" + Block("\"a@x.example\", \"b\\\"c@y.example\"") + "keep;\n"),
                ElementsAre("a@x.example", "b\"c@y.example"));
    // A begin line without its end is not a block of the program's.
    EXPECT_THAT(BannedAddresses(kBegin + "\nif address :is \"from\" [\"a@x\"] { discard; }\n"), IsEmpty());
}

// Taking addresses out again, as the Bans window and `gorvane unban` do.
struct RemovalCase {
    const char* name;
    std::string script;
    std::vector<std::string> addresses;
    std::string expected;
    std::vector<std::string> removed;
    std::vector<std::string> absent;
};

const std::string kRule = "if header :is \"x-list\" \"a\" { fileinto \"Lists\"; }\r\n";
const std::string kRequire = "require \"fileinto\";\r\n";
const std::string kThree = "\"a@x.example\", \"b@y.example\", \"c@z.example\"";

const std::vector<RemovalCase> kRemovals = {
    {"TheFirst", kRequire + Block(kThree) + kRule, {"a@x.example"},
     kRequire + Block("\"b@y.example\", \"c@z.example\"") + kRule, {"a@x.example"}, {}},
    {"TheMiddle", kRequire + Block(kThree) + kRule, {"b@y.example"},
     kRequire + Block("\"a@x.example\", \"c@z.example\"") + kRule, {"b@y.example"}, {}},
    {"TheLast", kRequire + Block(kThree) + kRule, {"c@z.example"},
     kRequire + Block("\"a@x.example\", \"b@y.example\"") + kRule, {"c@z.example"}, {}},
    {"TwoAtOnce", kRequire + Block(kThree) + kRule, {"c@z.example", "a@x.example"},
     kRequire + Block("\"b@y.example\"") + kRule, {"a@x.example", "c@z.example"}, {}},
    {"TheOnlyOneTakesTheBlockWithIt", kRequire + Block("\"a@x.example\"") + kRule, {"a@x.example"},
     kRequire + kRule, {"a@x.example"}, {}},
    {"EveryOneTakesTheBlockWithIt", kRequire + Block(kThree) + kRule,
     {"b@y.example", "a@x.example", "c@z.example"}, kRequire + kRule,
     {"a@x.example", "b@y.example", "c@z.example"}, {}},
    // Compared as the "address" test compares; reported as the block held it.
    {"WhateverItsCase", Block("\"Spam@Bad.Example\", \"b@y.example\"") + kRule, {"spam@bad.EXAMPLE"},
     Block("\"b@y.example\"") + kRule, {"Spam@Bad.Example"}, {}},
    {"AnAbsentOneIsReportedAndTheOthersGo", kRequire + Block(kThree) + kRule,
     {"nobody@x.example", "b@y.example", "NOBODY@x.example"},
     kRequire + Block("\"a@x.example\", \"c@z.example\"") + kRule, {"b@y.example"}, {"nobody@x.example"}},
    {"OnlyAbsentOnesChangeNothing", kRequire + Block(kThree) + kRule, {"nobody@x.example"},
     kRequire + Block(kThree) + kRule, {}, {"nobody@x.example"}},
    {"AScriptWithoutABlock", kRequire + kRule, {"a@x.example"}, kRequire + kRule, {}, {"a@x.example"}},
    {"AnEscapedAddress", Block("\"\\\"odd\\\\name\\\"@x.example\", \"b\\\"c@y.example\""),
     {"\"odd\\name\"@x.example"}, Block("\"b\\\"c@y.example\""), {"\"odd\\name\"@x.example"}, {}},
    // Only the list changes: the block's other lines keep the line ends they had.
    {"ABlockWithLinesOfBothEnds",
     "keep;\n" + kBegin + "\r\nif address :is \"from\" [\"x@a\", \"y@b\"] {\n    discard;\r\n    stop;\n}\n" + kEnd +
         "\r\nstop;\n",
     {"x@a"},
     "keep;\n" + kBegin + "\r\nif address :is \"from\" [\"y@b\"] {\n    discard;\r\n    stop;\n}\n" + kEnd +
         "\r\nstop;\n",
     {"x@a"}, {}},
    {"ABlockEndingTheScriptStaysWithoutALineEnd", "keep;\r\n" + WithoutLastLineEnd(Block("\"x@a\", \"y@b\"")),
     {"y@b"}, "keep;\r\n" + WithoutLastLineEnd(Block("\"x@a\"")), {"y@b"}, {}},
    {"ABlockEndingTheScriptGoesWithTheLineEndBeforeIt", "keep;\r\n" + WithoutLastLineEnd(Block("\"x@a\"")),
     {"x@a"}, "keep;", {"x@a"}, {}},
    // What the block does not read (a require without its ";" after it) is no reason to keep a ban.
    {"AScriptABanCouldNotEdit", Block("\"a@x\"") + "require \"fileinto\"\r\nkeep;\r\n", {"a@x"},
     "require \"fileinto\"\r\nkeep;\r\n", {"a@x"}, {}},
};

class SieveBlockRemovalTest : public testing::TestWithParam<RemovalCase> {};

TEST_P(SieveBlockRemovalTest, TakesTheAddressesOut)
{
    const RemovalCase& c = GetParam();
    const UnbanEdit edit = RemoveFromBlock(c.script, c.addresses);
    EXPECT_EQ(edit.problem, "");
    EXPECT_EQ(edit.script, c.expected);
    EXPECT_EQ(edit.removed, c.removed);
    EXPECT_EQ(edit.absent, c.absent);
}

INSTANTIATE_TEST_SUITE_P(Removals, SieveBlockRemovalTest, testing::ValuesIn(kRemovals),
                         [](const testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });

TEST(SieveBanBlock, AScriptWhoseBlockCannotBeReadIsLeftWithItsProblem)
{
    for (const auto& [script, problem] : std::vector<std::pair<std::string, std::string>>{
             {kBegin + "\r\nif address :is \"from\" [\"a@x\"] { discard; stop; }\r\n" + kEnd + "\r\n",
              "Lines 1 to 3: Gorvane's block has been changed, so its addresses cannot be read"},
             {Block("\"a@x\"", "\n") + "keep;\n" + Block("\"b@x\"", "\n"),
              "Line 8: Gorvane's block begins a second time"},
             {Block("\"a@x\"") + "require \"fileinto;\r\n",
              "Line 7: a quoted string begins on this line and never ends"},
         }) {
        const UnbanEdit edit = RemoveFromBlock(script, {"a@x"});
        EXPECT_EQ(edit.problem, problem);
        EXPECT_EQ(edit.script, script);
        EXPECT_THAT(edit.removed, IsEmpty());
        EXPECT_THAT(edit.absent, IsEmpty());
    }
}

// Every script a ban edits comes back byte for byte when its addresses are taken out again, and
// the user's own bytes when every address of the block is.
TEST_P(SieveBanBlockTest, TakingTheBanBackGivesTheScriptBack)
{
    const EditCase& c = GetParam();
    const BanEdit ban = AddToBlock(c.script, c.addresses);
    ASSERT_EQ(ban.problem, "");
    // Here the ban moved an old block up to its place first, so the script cannot come back.
    const bool blockMoved = std::string(c.name) == "ABlockBelowANewRequireMovesUpAboveTheUsersRules";
    if (!blockMoved) {
        const UnbanEdit unban = RemoveFromBlock(ban.script, ban.added);
        EXPECT_EQ(unban.script, c.script);
        EXPECT_EQ(unban.removed, ban.added);
    }
    const UnbanEdit all = RemoveFromBlock(ban.script, BannedAddresses(ban.script));
    EXPECT_EQ(all.script, SplitBlock(c.script).rest);
    EXPECT_THAT(BannedAddresses(all.script), IsEmpty());
}

TEST(SieveBanBlock, AnAddressMustBeTextWithoutControlCharacters)
{
    EXPECT_EQ(AddressProblem("a@x.example"), "");
    EXPECT_EQ(AddressProblem("m\xC3\xBCller@x.example"), "");
    EXPECT_EQ(AddressProblem(""), "The address is empty");
    EXPECT_EQ(AddressProblem("a@x\r\n}discard;"), "The address holds a control character");
    EXPECT_EQ(AddressProblem("a\x7F@x"), "The address holds a control character");
    EXPECT_EQ(AddressProblem("\xFF@x"), "The address is not UTF-8 text");
}

} // namespace
} // namespace mail::sieve
