// The one check of a ban's text: what it trims, how it classifies, and what each client's rule
// can't hold.
#include "app/ban/BanText.h"
#include "app/rules/BanAddress.h"

#include <gtest/gtest.h>

namespace {

using gorvane::rules::BanClient;
using gorvane::rules::BanKind;
using gorvane::rules::CheckBan;

constexpr BanClient kAllClients[] = {BanClient::Pegasus, BanClient::Eudora, BanClient::Netscape, BanClient::Thunderbird,
                                     BanClient::Sieve};

TEST(BanAddress, TrimmedAndClassified)
{
    const struct {
        const char* typed;
        BanKind kind;
        const char* text;
        const char* domain;
    } rows[] = {
        {"spam@bad.example", BanKind::Address, "spam@bad.example", ""},
        {" \t\r\nspam@bad.example \n", BanKind::Address, "spam@bad.example", ""},
        {"first.last+tag@mail.bad.example", BanKind::Address, "first.last+tag@mail.bad.example", ""},
        {"@bad.example", BanKind::Domain, "@bad.example", "bad.example"},
        {"bad.example", BanKind::Domain, "@bad.example", "bad.example"},
        {"  Bad.Example  ", BanKind::Domain, "@Bad.Example", "Bad.Example"},
        {"a", BanKind::Text, "a", ""},
        {"spammer", BanKind::Text, "spammer", ""},
        {"not an address", BanKind::Text, "not an address", ""},
        {"spam@localhost", BanKind::Text, "spam@localhost", ""},
        {"@", BanKind::Text, "@", ""},
        {"spam@", BanKind::Text, "spam@", ""},
        {"a@b@c.org", BanKind::Text, "a@b@c.org", ""},
        {"spam@.example", BanKind::Text, "spam@.example", ""},
        {"spam@bad..example", BanKind::Text, "spam@bad..example", ""},
        {"my friend@bad.example", BanKind::Text, "my friend@bad.example", ""},
        {".example", BanKind::Text, ".example", ""},
    };
    for (const auto& row : rows) {
        const gorvane::rules::BanCheck check = CheckBan(row.typed, BanClient::Eudora);
        ASSERT_TRUE(check.ban) << row.typed;
        EXPECT_EQ(check.ban->Kind(), row.kind) << row.typed;
        EXPECT_EQ(check.ban->Text(), row.text) << row.typed;
        EXPECT_EQ(check.ban->Domain(), row.domain) << row.typed;
        EXPECT_EQ(check.ban->Windows1252(), row.text) << row.typed;
    }
}

// Refused for every client, whatever the kind: nothing may add a line, a field or a term.
TEST(BanAddress, RefusedForEveryClient)
{
    const struct {
        std::string typed;
        const char* message;
    } rows[] = {
        {"", "No address was given, so no rule was written"},
        {" \t \r\n", "No address was given, so no rule was written"},
        {"a\nb@x.org", "The address holds a line break, a tab or another control character (U+000A), so no rule was written"},
        {"a\tb@x.org", "The address holds a line break, a tab or another control character (U+0009), so no rule was written"},
        {"a\rb@x.org", "The address holds a line break, a tab or another control character (U+000D), so no rule was written"},
        {std::string("a\0b@x.org", 9),
         "The address holds a line break, a tab or another control character (U+0000), so no rule was written"},
        {"a\x1a" "b@x.org",
         "The address holds a line break, a tab or another control character (U+001A), so no rule was written"},
        {"a\xC2\x85" "b@x.org",
         "The address holds a line break, a tab or another control character (U+0085), so no rule was written"},
        {"a\xE2\x80\xA8" "b@x.org",
         "The address holds a line break, a tab or another control character (U+2028), so no rule was written"},
        {"x\" action=\"Delete", "The address holds a double quote, which would end the rule's text, so no rule was written"},
        {"spam\xFF@x.org", "The address is not UTF-8 text (byte 0xFF), so no rule was written"},
        {std::string(243, 'x') + "@bad.example",
         "The address is 255 characters long, and no mail address is longer than 254, so no rule was written"},
    };
    for (const auto& row : rows) {
        for (BanClient client : kAllClients) {
            const gorvane::rules::BanCheck check = CheckBan(row.typed, client);
            EXPECT_FALSE(check.ban) << row.typed;
            EXPECT_EQ(gorvane::ban::RefusalText(check).toStdString(), row.message) << row.typed;
        }
    }
}

// What one client's rule can't hold is refused for that client only.
TEST(BanAddress, RefusedForOneClient)
{
    const std::string ninetyOne = std::string(79, 'x') + "@bad.example";
    const struct {
        std::string typed;
        BanClient refusedBy;
        const char* message;
    } rows[] = {
        {ninetyOne, BanClient::Pegasus,
         "Pegasus Mail's rule holds an address of at most 90 characters, and this one has 91, so no rule was written"},
        // "@" and the domain make 91.
        {std::string(82, 'x') + ".example", BanClient::Pegasus,
         "Pegasus Mail's rule holds an address of at most 90 characters, and this one has 91, so no rule was written"},
        {"a@b) OR (subject,contains,e", BanClient::Netscape,
         "A Netscape rule can't hold the character \")\" (U+0029) in its address: Netscape would read what follows as "
         "a condition of its own, so no rule was written"},
        {"a,b@x.org", BanClient::Netscape,
         "A Netscape rule can't hold the character \",\" (U+002C) in its address: Netscape would read what follows as "
         "a condition of its own, so no rule was written"},
        // Netscape's reader takes a backslash with the character after it.
        {"spam\\@x.org", BanClient::Netscape,
         "A Netscape rule can't hold a backslash in its address: Netscape would read it with the character after it "
         "as another one, so no rule was written"},
        {"sp\\\\am@x.org", BanClient::Netscape,
         "A Netscape rule can't hold a backslash in its address: Netscape would read it with the character after it "
         "as another one, so no rule was written"},
        {"spam@x.org\\", BanClient::Thunderbird,
         "Thunderbird can't read a filter for an address that ends in a backslash, so no rule was written"},
        {"bad.example", BanClient::Sieve,
         "The Sieve filter on the server bans whole addresses only, such as name@example.org, so no rule was written"},
        {"spammer", BanClient::Sieve,
         "The Sieve filter on the server bans whole addresses only, such as name@example.org, so no rule was written"},
    };
    for (const auto& row : rows) {
        for (BanClient client : kAllClients) {
            // The Sieve filter takes whole addresses only, and so no domain or text of the rows.
            if (client == BanClient::Sieve && row.refusedBy != BanClient::Sieve)
                continue;
            // Nor does Netscape take a backslash, which Thunderbird takes where it does not end the address.
            if (client == BanClient::Netscape && row.refusedBy != BanClient::Netscape &&
                row.typed.find('\\') != std::string::npos)
                continue;
            const gorvane::rules::BanCheck check = CheckBan(row.typed, client);
            if (client == row.refusedBy) {
                EXPECT_EQ(gorvane::ban::RefusalText(check).toStdString(), row.message) << row.typed;
            }
            EXPECT_EQ(check.ban.has_value(), client != row.refusedBy) << row.typed << " " << static_cast<int>(client);
        }
    }
    // Ninety characters fill Pegasus Mail's field; Windows-1252 is held by the three Windows clients only.
    EXPECT_TRUE(CheckBan(std::string(78, 'x') + "@bad.example", BanClient::Pegasus).ban);
    EXPECT_TRUE(CheckBan("spam@x.org\\\\", BanClient::Thunderbird).ban);
    for (BanClient client : {BanClient::Pegasus, BanClient::Eudora, BanClient::Netscape})
        EXPECT_EQ(gorvane::ban::RefusalText(CheckBan("σοφία@example.org", client)).toStdString(),
                  "The rule file can't hold the character \"σ\" (U+03C3) of this address, so no rule was written");
    const gorvane::rules::BanCheck utf8 = CheckBan("σοφία@example.org", BanClient::Thunderbird);
    ASSERT_TRUE(utf8.ban);
    EXPECT_THROW(utf8.ban->Windows1252(), std::exception);
}

} // namespace
