// What a mailbox of the envelope may be: RFC 5321's examples and limits, and texts that would
// add a recipient or a parameter to a command.
#include "mail/Inetmail/Mailbox.h"

#include <gtest/gtest.h>

#include <string>

namespace mail {
namespace {

// A mailbox of exactly `length` octets: a local part of 64, then labels of 63 at most.
std::string MailboxOfLength(std::size_t length)
{
    std::string text = std::string(64, 'l') + "@";
    while (text.size() < length) {
        const std::size_t left = length - text.size();
        // Never a label that is empty or would leave a dot at the end.
        const std::size_t label = left > 64 ? 63 : left == 64 ? 62 : left;
        text += std::string(label, 'd');
        if (text.size() < length)
            text += ".";
    }
    return text;
}

TEST(MailboxTest, TakesEveryFormOfRfc5321)
{
    const struct {
        std::string text;
        std::string local;
        std::string domain;
        bool utf8;
    } cases[] = {
        {"user@example.org", "user", "example.org", false},
        {"first.last@mail.example.org", "first.last", "mail.example.org", false},
        // Every character that an atom may hold, "|" among them.
        {"!#$%&'*+-/=?^_`{|}~09AZaz@example.org", "!#$%&'*+-/=?^_`{|}~09AZaz", "example.org", false},
        {"root@localhost", "root", "localhost", false},
        {"a@x-1.9.example", "a", "x-1.9.example", false},
        {"\"John Smith\"@example.org", "\"John Smith\"", "example.org", false},
        // In quotes anything printable, and any of it after a backslash.
        {"\"a\\\"b\\\\c<>,;:@[] \"@example.org", "\"a\\\"b\\\\c<>,;:@[] \"", "example.org", false},
        {"\"\"@example.org", "\"\"", "example.org", false},
        {"postmaster@[127.0.0.1]", "postmaster", "[127.0.0.1]", false},
        {"a@[127.255.255.255]", "a", "[127.255.255.255]", false},
        {"a@[IPv6:::1]", "a", "[IPv6:::1]", false},
        {"a@[ipv6:0::0:0:1]", "a", "[ipv6:0::0:0:1]", false},
        {"a@[IPv6:0:0:0:0:0:0:0:1]", "a", "[IPv6:0:0:0:0:0:0:0:1]", false},
        {"a@[IPv6:::ffff:127.0.0.1]", "a", "[IPv6:::ffff:127.0.0.1]", false},
        {"a@[IPv6:0:0:0:0:0:ffff:127.0.0.1]", "a", "[IPv6:0:0:0:0:0:ffff:127.0.0.1]", false},
        {"a@[IPv6:::]", "a", "[IPv6:::]", false},
        // RFC 6531: UTF-8 in atoms, in quotes and in the domain's labels.
        {"j\xC3\xB6rg@example.org", "j\xC3\xB6rg", "example.org", true},
        {"\xE7\x94\xA8\xE6\x88\xB7@\xE4\xBE\x8B\xE5\xAD\x90.\xE5\xB9\xBF\xE5\x91\x8A", "\xE7\x94\xA8\xE6\x88\xB7",
         "\xE4\xBE\x8B\xE5\xAD\x90.\xE5\xB9\xBF\xE5\x91\x8A", true},
        {"\"\xC3\xA9 t\xC3\xA9\"@example.org", "\"\xC3\xA9 t\xC3\xA9\"", "example.org", true},
        {"user@b\xC3\xBC" "cher.example", "user", "b\xC3\xBC" "cher.example", true},
        {"\xF0\x9F\x98\x80@example.org", "\xF0\x9F\x98\x80", "example.org", true},
        // At the limits of RFC 5321 4.5.3.1.
        {std::string(64, 'l') + "@example.org", std::string(64, 'l'), "example.org", false},
        {"a@" + std::string(63, 'd') + ".org", "a", std::string(63, 'd') + ".org", false},
        {MailboxOfLength(254), std::string(64, 'l'), MailboxOfLength(254).substr(65), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Mailbox> mailbox = Mailbox::Parse(c.text);
        ASSERT_TRUE(mailbox.has_value());
        EXPECT_EQ(mailbox->Text(), c.text);
        EXPECT_EQ(mailbox->LocalPart(), c.local);
        EXPECT_EQ(mailbox->Domain(), c.domain);
        EXPECT_EQ(mailbox->NeedsSmtpUtf8(), c.utf8);
    }
}

TEST(MailboxTest, RefusesWhatIsNoMailbox)
{
    using namespace std::string_literals;
    const std::string cases[] = {
        // Texts that would add a parameter or a recipient to "RCPT TO:<...>".
        "a@b.org> NOTIFY=SUCCESS ORCPT=rfc822;x",
        "a@b.org>,<c@d.org",
        "me@example.org>\r\nRCPT TO:<victim@example.org",
        // Each character that ends or splits a path, outside quotes.
        "a<b@example.org", "a>b@example.org", "a@example.org>", "<a@example.org>", "a b@example.org",
        "a,b@example.org", "a@example.org,", "a\rb@example.org", "a\nb@example.org", "a\0b@example.org"s,
        "a\tb@example.org", "a@exa mple.org", "a@example.org ", " a@example.org", "a@example.org\r\n",
        // Control characters even in quotes, and an unfinished quote or escape.
        "\"a\tb\"@example.org", "\"a\rb\"@example.org", "\"a\0b\"@example.org"s, "\"ab@example.org",
        "\"ab\\\"@example.org", "\"a\"b@example.org", "a\"b\"@example.org", "\"a\\\x01\"@example.org",
        // The two halves and the "@".
        "", "example.org", "@example.org", "a@", "a@@example.org", "a@b@example.org",
        // Dots only between atoms and labels.
        "a..b@example.org", ".a@example.org", "a.@example.org", "a@example..org", "a@.example.org",
        "a@example.org.", "a@.",
        // Labels: letters, digits, inner hyphens, at most 63 octets.
        "a@-example.org", "a@example-.org", "a@ex_ample.org", "a@exa!mple.org", "a@" + std::string(64, 'd') + ".org",
        // Address literals: IPv4 and IPv6 only, whole and within their ranges.
        "a@[127.0.0.256]", "a@[127.0.0]", "a@[127.0.0.1.5]", "a@[127.0.0.01234]", "a@[1.2.3.a]", "a@[]",
        "a@[127.0.0.1", "a@127.0.0.1]", "a@[IPv6:1:2:3:4:5:6:7]", "a@[IPv6:1:2:3:4:5:6:7:8:9]",
        "a@[IPv6:1::2::3]", "a@[IPv6:12345::]", "a@[IPv6:1:2:3:4:5:6:7::]", "a@[IPv6:g::1]",
        "a@[IPv6:::1.2.3]", "a@[IPv6:1.2.3.4::]", "a@[IPv6:1:2:3:4:5::1.2.3.4]", "a@[IPv6:]", "a@[IPv6::]", "a@[IPv6:1:]",
        "a@[x-tag:<>]", "a@[tcp:anything]",
        // UTF-8 that is malformed, or a control or space character in it.
        "j\xF6rg@example.org", "a\xC3@example.org", "\xC0\xAF@example.org", "\xED\xA0\x80@example.org",
        "a\xC2\x85" "b@example.org", "a\xC2\xA0" "b@example.org", "a\xE2\x80\xA8" "b@example.org",
        "a@b\xE3\x80\x80" "c.org", "a\xE2\x80\xAE" "b@example.org", "\"a\xC2\x85\"@example.org",
        // One octet over the limits of RFC 5321 4.5.3.1.
        std::string(65, 'l') + "@example.org", MailboxOfLength(255),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_FALSE(Mailbox::Parse(text).has_value());
    }
}

} // namespace
} // namespace mail
