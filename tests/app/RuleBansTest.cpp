/*
 * Checks the functions that find ban rules in the text or bytes of mail clients' rule files, and
 * those that decide whether two addresses make the same ban. The helpers at the top build one ban
 * in each client's layout, and the tests damage, surround or join these strings and compare the
 * address, offset and size reported for each ban. Results go through Plain into Found, which can
 * be compared and printed. Thunderbird's finder is run twice over the same content, whole and byte
 * by byte, and both runs must agree. All input is built in memory, so no rule file is opened.
 */
#include "app/rules/FilterFileBans.h"
#include "app/rules/RuleBans.h"
#include "app/rules/RuleFileBans.h"
#include "app/rules/RuleWriters.h"
#include "app/rules/ThunderbirdBans.h"
#include "app/rules/ThunderbirdRule.h"

#include "platform/error/Error.h"
#include "tests/support/ForeignLock.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tests/support/WinePrefix.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace gorvane::rules;
using testsupport::ReadFile;
using testsupport::WriteFile;

std::string Eudora(const std::string& address)
{
    return "rule From:Ban on " + address + "\r\ntransfer Trash.mbx\r\nincoming\r\nheader From:\r\nverb contains\r\nvalue " +
           address + "\r\nconjunction ignore\r\nheader \r\nverb contains\r\nvalue \r\n";
}

std::string Netscape(const std::string& address)
{
    return "name=\"Ban On " + address + "\"\r\nenabled=\"yes\"\r\ndescription=\"Gorvane v1.0 Ban\"\r\ntype=\"1\"\r\n"
           "action=\"Delete\"\r\ncondition=\"(from,contains," + address + ")\"\r\n";
}

// One record of 96 bytes: 6 bytes of head, then the address filled up with NULs to 90. The address
// may have at most 90 bytes, because the subtraction is unsigned and would wrap round for a longer
// one. The head needs its explicit length of 6, or the string would end at its first NUL.
std::string Pegasus(const std::string& address)
{
    return std::string("\x01\x00\x00\x00\x02\x00", 6) + address + std::string(90 - address.size(), '\0');
}

// Name and term are separate so that a test can make them disagree, and the line end is a
// parameter because filters ended by LF and by CR LF must both be found.
std::string Thunderbird(const std::string& name, const std::string& term, const std::string& end = "\n")
{
    return "name=\"Ban On " + name + "\"" + end + "enabled=\"yes\"" + end + "type=\"17\"" + end + "action=\"Delete\"" +
           end + "condition=\"AND (from,contains," + term + ")\"" + end;
}

// 12 + 13 = 25 bytes, so a filter put straight after it starts at offset 25.
const std::string kHeader = "version=\"9\"\nlogging=\"no\"\n";

// What a test expects of one ban. The start is a byte offset from 0 in the content searched, and
// the size counts the ban's bytes there, its last line end included. The defaulted comparison lets
// EXPECT_EQ compare whole vectors, order included.
struct Found {
    std::string address;
    std::int64_t start;
    std::int64_t size;
    bool operator==(const Found&) const = default;
};

std::vector<Found> Plain(const std::vector<FoundBan>& bans)
{
    std::vector<Found> found;
    for (const FoundBan& ban : bans)
        found.push_back({ban.address, ban.start, ban.size});
    return found;
}

// GoogleTest finds this by the argument's type and prints a failed case readably instead of as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Found& found)
{
    return out << "{" << found.address << " at " << found.start << ", " << found.size << " bytes}";
}

// Rules that look like Gorvane's and are not: each finder knows only the layout its writer
// appends, and finds that layout wherever the writer may have put it.
TEST(RuleFileBans, OnlyTheWritersLayoutsAreBans)
{
    const std::string eudora = Eudora("a@b.org");
    const std::string netscape = Netscape("a@b.org");
    const std::string pegasus = Pegasus("a@b.org");
    // The cases cut this string by offset: its first line with the line end is 17 + 7 + 2 = 26
    // bytes, and "transfer Trash.mbx" takes the next 18, up to 44. Changing the Eudora helper's
    // text or this address's length moves those cuts.
    const std::string x = Eudora("x@y.org");
    // One byte 0xE9 in the file is two bytes in the address found, yet start and size count the
    // file's bytes: this ban is 152 bytes long, so the one after it starts at 152.
    const std::string accented = Eudora("\xe9@b.org");
    // Each row carries its own finder, so one table serves three clients. An empty list of found
    // bans means that the content must not be taken for a ban.
    const struct {
        const char* what;
        std::vector<FoundBan> (*bansIn)(std::string_view);
        std::string content;
        std::vector<Found> found;
    } cases[] = {
        {"Eudora: the user's rules around a ban", EudoraBansIn, "rule Mine\r\n" + eudora + "rule Next\r\n",
         {{"a@b.org", 11, static_cast<std::int64_t>(eudora.size())}}},
        {"Eudora: a ban after a last line without a line end goes on in that line", EudoraBansIn,
         "rule Mine" + eudora, {{"a@b.org", 9, static_cast<std::int64_t>(eudora.size())}}},
        {"Eudora: line feeds alone", EudoraBansIn,
         "rule From:Ban on a@b.org\ntransfer Trash.mbx\nincoming\nheader From:\nverb contains\nvalue a@b.org\n"
         "conjunction ignore\nheader \nverb contains\nvalue \n", {}},
        {"Eudora: another mailbox", EudoraBansIn, x.substr(0, 26) + "transfer Junk.mbx" + x.substr(44), {}},
        {"Eudora: a value that is not the name's", EudoraBansIn,
         "rule From:Ban on a@b.org\r\n" + x.substr(26), {}},
        {"Eudora: a torn ban at the end", EudoraBansIn, eudora.substr(0, eudora.size() - 2), {}},
        {"Eudora: Windows-1252 comes back as UTF-8, two bans in a row", EudoraBansIn, accented + x,
         {{"\xc3\xa9@b.org", 0, static_cast<std::int64_t>(accented.size())},
          {"x@y.org", static_cast<std::int64_t>(accented.size()), static_cast<std::int64_t>(x.size())}}},
        {"Netscape: described otherwise", NetscapeBansIn,
         "name=\"Ban On a@b.org\"\r\nenabled=\"yes\"\r\ndescription=\"My own ban\"\r\ntype=\"1\"\r\n"
         "action=\"Delete\"\r\ncondition=\"(from,contains,a@b.org)\"\r\n", {}},
        {"Netscape: turned off", NetscapeBansIn,
         "name=\"Ban On a@b.org\"\r\nenabled=\"no\"\r\n" + netscape.substr(netscape.find("description")), {}},
        {"Netscape: a name without its quote, then a ban", NetscapeBansIn, "name=\"Ban On \r\n" + netscape,
         {{"a@b.org", 15, static_cast<std::int64_t>(netscape.size())}}},
        {"Pegasus: anywhere, not only at a multiple of 96", PegasusBansIn, "abc" + pegasus + pegasus,
         {{"a@b.org", 3, 96}, {"a@b.org", 99, 96}}},
        {"Pegasus: 90 bytes fill the field", PegasusBansIn, Pegasus(std::string(90, 'z')),
         {{std::string(90, 'z'), 0, 96}}},
        {"Pegasus: another action", PegasusBansIn, std::string("\x01\x00\x00\x00\x03\x00", 6) + pegasus.substr(6), {}},
        {"Pegasus: bytes after the padding", PegasusBansIn, pegasus.substr(0, 95) + "q", {}},
        {"Pegasus: an empty field", PegasusBansIn, Pegasus(""), {}},
        {"Pegasus: a record cut short", PegasusBansIn, pegasus.substr(0, 95), {}},
    };
    // EXPECT rather than ASSERT, so that one failing row does not hide the rows after it; the
    // row's description tells which one failed.
    for (const auto& c : cases)
        EXPECT_EQ(Plain(c.bansIn(c.content)), c.found) << c.what;
}

TEST(FilterFileBans, OnlyFiltersThatThunderbirdReadsAsGorvanesAreBans)
{
    // 102 bytes long, so in the last row the second ban starts at 25 + 102 + 12 = 139, the 12
    // being the line name="Mine" with its line feed.
    const std::string ban = Thunderbird("a@b.org", "a@b.org");
    const auto size = static_cast<std::int64_t>(ban.size());
    const auto at = static_cast<std::int64_t>(kHeader.size());
    const std::string crLf = Thunderbird("a@b.org", "a@b.org", "\r\n");
    const struct {
        const char* what;
        std::string content;
        std::vector<Found> found;
    } cases[] = {
        {"after the header", kHeader + ban, {{"a@b.org", at, size}}},
        {"lines ended by CR LF", "version=\"9\"\r\n" + crLf, {{"a@b.org", 13, static_cast<std::int64_t>(crLf.size())}}},
        {"quotes and backslashes in the address", kHeader + *ThunderbirdBanFilter("a\"b\\c)@d", "\n"),
         {{"a\"b\\c)@d", at, static_cast<std::int64_t>(ThunderbirdBanFilter("a\"b\\c)@d", "\n")->size())}}},
        {"the user's filter of the same name", kHeader + "name=\"Ban On a@b.org\"\nenabled=\"yes\"\ntype=\"1\"\n"
                                                         "action=\"Delete\"\ncondition=\"AND (from,contains,a@b.org)\"\n",
         {}},
        {"another condition", kHeader + Thunderbird("a@b.org", "x@y.org"), {}},
        {"a filter with one more line", kHeader + ban.substr(0, ban.size() - 1) + " \n", {}},
        {"inside a value that a backslash carries on", kHeader + "name=\"Mine\\\n" + ban, {}},
        {"after where Thunderbird stops reading", kHeader + "broken\n" + ban, {}},
        {"a filter cut short", kHeader + ban.substr(0, ban.size() - 1), {}},
        {"two in a row, one after the user's own", kHeader + ban + "name=\"Mine\"\n" + ban,
         {{"a@b.org", at, size}, {"a@b.org", at + size + 12, size}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Plain(ThunderbirdBansIn(c.content)), c.found) << c.what;
        // Read a byte at a time, the filters are the same: pieces end anywhere.
        FilterFileBans bans;
        // The view points at the loop's own variable, which the next round replaces, so the reader
        // has to keep for itself whatever it needs of an unfinished line.
        for (char byte : c.content)
            bans.Read(std::string_view(&byte, 1));
        EXPECT_EQ(Plain(bans.Found()), c.found) << c.what << ", a byte at a time";
    }
}

// A line longer than any ban's is passed over without being held, and a ban after it is found.
TEST(FilterFileBans, LongLinesAreNotHeld)
{
    const std::string ban = Thunderbird("a@b.org", "a@b.org");
    // With the text round the x's the line is 14 bytes over the limit even before its line feed.
    // It begins as a ban's name does, so only its length and what follows set it apart.
    const std::string longName = "name=\"Ban On " + std::string(FilterFileBans::kMostLineBytes, 'x') + "\"\n";
    const std::string content = kHeader + longName + ban;
    // The start expected includes the whole long line: bytes passed over still count towards the
    // offset.
    EXPECT_EQ(Plain(ThunderbirdBansIn(content)),
              (std::vector<Found>{{"a@b.org", static_cast<std::int64_t>(kHeader.size() + longName.size()),
                                   static_cast<std::int64_t>(ban.size())}}));
}

// Eudora's and Netscape's text rules and Thunderbird's filters match without regard to case, in
// text rules beyond ASCII too, while Pegasus tells S from s. The .uk pair shows that a common
// beginning is not enough.
TEST(RuleFileBans, EachClientComparesAsItDoes)
{
    EXPECT_TRUE(SameTextBan("spam@example.org", "SPAM@Example.ORG"));
    EXPECT_TRUE(SameTextBan("\xc3\xa9@b.org", "\xc3\x89@B.org")); // é and É
    EXPECT_FALSE(SameTextBan("spam@example.org", "spam@example.org.uk"));
    EXPECT_TRUE(SameThunderbirdBan("spam@example.org", "Spam@Example.org"));
    EXPECT_TRUE(SamePegasusBan("spam@example.org", "spam@example.org"));
    EXPECT_FALSE(SamePegasusBan("spam@example.org", "Spam@example.org"));
    // A longer address gives the same record as its first 90 characters.
    EXPECT_TRUE(SamePegasusBan(std::string(90, 'a'), std::string(95, 'a')));
}

} // namespace
