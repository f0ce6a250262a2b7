// What the sender reads from a server's reply to EHLO.
#include "mail/Inetmail/Capabilities.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace mail {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

Capabilities Read(const std::vector<std::string>& lines)
{
    Capabilities capabilities;
    for (std::size_t i = 0; i < lines.size(); ++i)
        ReadCapabilityLine(lines[i], i == 0, capabilities);
    return capabilities;
}

TEST(Capabilities, AReplyOfARealServerIsReadWhole)
{
    const Capabilities read = Read({"250-smtp.example.org Hello [127.0.0.1]", "250-PIPELINING", "250-SIZE 35882577",
                                    "250-8BITMIME", "250-STARTTLS", "250-AUTH LOGIN PLAIN XOAUTH2", "250-ENHANCEDSTATUSCODES",
                                    "250 SMTPUTF8"});
    EXPECT_TRUE(read.StartTls);
    EXPECT_THAT(read.AuthMechanisms, ElementsAre("LOGIN", "PLAIN", "XOAUTH2"));
    EXPECT_TRUE(read.Size);
    EXPECT_EQ(read.SizeLimit, 35882577u);
    EXPECT_TRUE(read.SmtpUtf8);
    EXPECT_TRUE(read.EightBitMime);
    EXPECT_FALSE(Read({"250-smtp.example.org", "250-8BITMIMEX", "250 SMTPUTF8"}).EightBitMime);
}

TEST(Capabilities, SmtpUtf8IsOfferedOnlyByItsOwnKeyword)
{
    const struct {
        const char* line;
        bool offered;
    } cases[] = {
        {"250 SMTPUTF8", true}, {"250-smtputf8", true}, {"250-SMTPUTF8X", false}, {"250-UTF8SMTP", false},
        {"251-SMTPUTF8", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Read({"250-server", c.line}).SmtpUtf8, c.offered);
    }
    EXPECT_FALSE(Read({"250 SMTPUTF8"}).SmtpUtf8);
}

TEST(Capabilities, EachLineIsReadAsTheStandardsAndRealServersWriteIt)
{
    const struct {
        const char* line;
        bool startTls;
        std::vector<std::string> mechanisms;
        bool size;
        std::uint64_t limit;
    } cases[] = {
        {"250 STARTTLS", true, {}, false, 0},
        {"250-starttls", true, {}, false, 0},           // keywords are not case-sensitive
        {"250 AUTH plain Login", false, {"PLAIN", "LOGIN"}, false, 0},
        {"250-AUTH=LOGIN PLAIN", false, {"LOGIN", "PLAIN"}, false, 0}, // the old form
        {"250-AUTH PLAIN PLAIN plain", false, {"PLAIN"}, false, 0},    // each once
        {"250-AUTH\tCRAM-MD5  SCRAM-SHA-256", false, {"CRAM-MD5", "SCRAM-SHA-256"}, false, 0},
        {"250-AUTH", false, {}, false, 0},
        {"250-AUTH PL@IN TOOLONGNAMEOFAMECHANISM1 OK", false, {"OK"}, false, 0}, // no such names
        {"250-AUTH SCRAM-SHA-256-PLUS-X SCRAM-SHA-256-PLUS-XY", false, {"SCRAM-SHA-256-PLUS-X"}, false, 0}, // 20 at most
        {"250-SIZE", false, {}, true, 0},               // no stated limit
        {"250-SIZE 0", false, {}, true, 0},
        {"250-SIZE 12x", false, {}, true, 0},           // a limit that is no number is none
        {"250-SIZE 99999999999999999999999", false, {}, true, 0},
        {"250-STARTTLSX", false, {}, false, 0},         // another keyword
        {"250-X-STARTTLS", false, {}, false, 0},
        {"251-STARTTLS", false, {}, false, 0},          // not a 250 line
        {"250STARTTLS", false, {}, false, 0},
        {"250-", false, {}, false, 0},
        {"250", false, {}, false, 0},
        {"", false, {}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const Capabilities read = Read({"250-server", c.line});
        EXPECT_EQ(read.StartTls, c.startTls);
        EXPECT_EQ(read.AuthMechanisms, c.mechanisms);
        EXPECT_EQ(read.Size, c.size);
        EXPECT_EQ(read.SizeLimit, c.limit);
    }
}

TEST(Capabilities, TheFirstLineNamesTheServerAndOffersNothing)
{
    const Capabilities read = Read({"250 STARTTLS"});
    EXPECT_FALSE(read.StartTls);
    EXPECT_THAT(read.AuthMechanisms, IsEmpty());
}

TEST(Capabilities, AServerCannotMakeTheListOfMechanismsGrowWithoutEnd)
{
    std::string line = "250-AUTH";
    for (int i = 0; i < 1000; ++i)
        line += " M" + std::to_string(i);
    EXPECT_EQ(Read({"250-server", line}).AuthMechanisms.size(), 32u);
}

} // namespace
} // namespace mail
