// The mailboxes of an address field, as -t takes them for the envelope (RFC 5322, section 3.4).
#include "mail/Inetmail/AddressListMailboxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mail {
namespace {

TEST(AddressListMailboxes, NamesCommentsAndGroupsFallAwayAndEachAddressStays)
{
    const struct {
        const char* value;
        std::vector<std::string> mailboxes;
    } cases[] = {
        {" a@example.org", {"a@example.org"}},
        {" Anna <a@example.org>, b@example.org", {"a@example.org", "b@example.org"}},
        // Commas and brackets inside quoted names and comments separate nothing.
        {" \"Doe, John <boss>\" <j@example.org>", {"j@example.org"}},
        {" j@example.org (John, <the boss>), k@example.org", {"j@example.org", "k@example.org"}},
        {" (nested (comment, here)) l@example.org", {"l@example.org"}},
        {" =?utf-8?q?Ren=C3=A9?= <r@example.org>", {"r@example.org"}},
        // A group gives its members, an empty one nothing.
        {" team: a@example.org, Bo <b@example.org>;, c@example.org", {"a@example.org", "b@example.org", "c@example.org"}},
        {" undisclosed-recipients:;", {}},
        // Quoted local parts and address literals keep their delimiters and what they hold.
        {" \"john doe\"@example.org", {"\"john doe\"@example.org"}},
        {" <x@[127.0.0.1]>", {"x@[127.0.0.1]"}},
        // The obsolete forms: a route, and white space inside the address.
        {" <@relay.example.org,@other.example.org:u@example.org>", {"u@example.org"}},
        // A route ends at its colon, not at one inside an address literal; a quoted local part
        // after "@" is no route, and no colon inside its quotes ends one.
        {" <@[IPv6:::1],@[127.0.0.1]:u@example.org>", {"u@example.org"}},
        {" <@\"a: b\"@example.org>", {"@\"a: b\"@example.org"}},
        {" u @ example.org", {"u@example.org"}},
        // Empty entries, and an entry with no address, which the caller finds is no mailbox.
        {" , ,a@example.org,", {"a@example.org"}},
        {" Just A Name", {"JustAName"}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(AddressListMailboxes(row.value), row.mailboxes) << row.value;
}

} // namespace
} // namespace mail
