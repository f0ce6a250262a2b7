// The small pieces of the header: recipient entries, the date and the message's name.
#include "mail/Inetmail/HeaderStamps.h"
#include "mail/Inetmail/Recipient.h"

#include "platform/system/Clock.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace mail {
namespace {

TEST(Recipient, AnEntryIsAMailboxWithAnOptionalName)
{
    struct Row {
        std::string entry, mailbox, name;
    };
    const Row rows[] = {
        {"a@x.org", "a@x.org", ""},
        {"a@x.org|Ay Bee", "a@x.org", "Ay Bee"},
        {"a@x.org|", "a@x.org", ""},
        {"|Name", "", "Name"},
        {"a@x.org|one|two", "a@x.org", "one|two"},
        {"", "", ""},
        {"a@x.org|" + std::string(1200, 'n'), "a@x.org", std::string(999, 'n')},
        // Characters, not bytes: a UTF-8 name is never cut inside one.
        {"a@x.org|" + std::string(998, 'n') + "ğğ", "a@x.org", std::string(998, 'n') + "ğ"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry);
        const Recipient recipient = SplitRecipient(row.entry);
        EXPECT_EQ(recipient.Mailbox, row.mailbox);
        EXPECT_EQ(recipient.Name, row.name);
    }
}

TEST(HeaderStamps, TheDateIsTheLocalTimeWithItsOffset)
{
    struct Row {
        platform::system::WallTime time; // UTC milliseconds, and the zone's offset
        std::string text;
    };
    const Row rows[] = {
        {{1'797'905'045'000, 3600}, "Tue, 22 Dec 2026 03:04:05 +0100"},
        {{1'799'036'940'999, -(4 * 3600 + 30 * 60)}, "Sun, 3 Jan 2027 23:59:00 -0430"},
        {{1'783'296'000'000, 0}, "Mon, 6 Jul 2026 00:00:00 +0000"},
        {{1'772'316'900'000, 13 * 3600 + 45 * 60}, "Sun, 1 Mar 2026 12:00:00 +1345"},
        // The offset moves the day, the month and the year across their ends.
        {{1'830'297'600'000, -3600}, "Fri, 31 Dec 2027 23:00:00 -0100"},
        {{1'709'164'800'000, 0}, "Thu, 29 Feb 2024 00:00:00 +0000"},
        {{951'782'400'000, 0}, "Tue, 29 Feb 2000 00:00:00 +0000"},
        {{4'107'542'399'000, 0}, "Sun, 28 Feb 2100 23:59:59 +0000"},
        {{4'107'542'400'000, 0}, "Mon, 1 Mar 2100 00:00:00 +0000"},
        {{-1'000, 0}, "Wed, 31 Dec 1969 23:59:59 +0000"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FormatDateTime(row.time), row.text);
}

TEST(HeaderStamps, TheDateOfAMessageWrittenNowIsTheWallClocks)
{
    const auto previous = platform::system::SetWallClockFunction(
        [] { return platform::system::WallTime{1'797'905'045'000, 3600}; });
    const std::string date = DateNow();
    platform::system::SetWallClockFunction(previous);

    EXPECT_EQ(date, "Tue, 22 Dec 2026 03:04:05 +0100");
}

TEST(HeaderStamps, TheDomainOfAMailboxMustBeADotAtom)
{
    struct Row {
        std::string mailbox, domain;
    };
    const Row rows[] = {
        {"me@example.org", "example.org"},
        {"odd@name@mail.example.org", "mail.example.org"},
        {"me@localhost", "localhost"},
        {"nobody", ""},
        {"me@", ""},
        {"me@.example.org", ""},
        {"me@example..org", ""},
        {"me@example.org.", ""},
        {"me@[127.0.0.1]", ""},
        {"me@exa mple.org", ""},
        {"me@example.org>", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mailbox);
        EXPECT_EQ(MailboxDomain(row.mailbox), row.domain);
    }
}

TEST(HeaderStamps, MessageIdsAreWellFormedAndNeverRepeat)
{
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string id = MakeMessageId("example.org");
        EXPECT_TRUE(std::regex_match(id, std::regex(R"(<[0-9a-f]+(\.[0-9a-f]+)*@example\.org>)"))) << id;
        EXPECT_TRUE(seen.insert(id).second) << id;
    }
}

} // namespace
} // namespace mail
