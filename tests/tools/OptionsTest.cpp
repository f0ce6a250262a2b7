#include "tools/mailsend/Options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace tools::mailsend {
namespace {

using Arguments = std::vector<std::string>;
using Outcome = ParsedArguments::Outcome;

// Compared field by field, so that a failure names the field.
void ExpectSameOptions(const Options& actual, const Options& expected, const std::string& row)
{
    EXPECT_EQ(actual.server, expected.server) << row;
    EXPECT_EQ(actual.port, expected.port) << row;
    EXPECT_EQ(actual.fromAddress, expected.fromAddress) << row;
    EXPECT_EQ(actual.fromName, expected.fromName) << row;
    EXPECT_EQ(actual.toAddress, expected.toAddress) << row;
    EXPECT_EQ(actual.toName, expected.toName) << row;
    EXPECT_EQ(actual.listTo, expected.listTo) << row;
    EXPECT_EQ(actual.listCc, expected.listCc) << row;
    EXPECT_EQ(actual.listBcc, expected.listBcc) << row;
    EXPECT_EQ(actual.subject, expected.subject) << row;
    EXPECT_EQ(actual.bodyPath, expected.bodyPath) << row;
    EXPECT_EQ(actual.messagePath, expected.messagePath) << row;
    EXPECT_EQ(actual.recipientsFromMessage, expected.recipientsFromMessage) << row;
    EXPECT_EQ(actual.attachments, expected.attachments) << row;
    EXPECT_EQ(actual.headers, expected.headers) << row;
    EXPECT_EQ(actual.timeoutConnect, expected.timeoutConnect) << row;
    EXPECT_EQ(actual.timeoutLookup, expected.timeoutLookup) << row;
    EXPECT_EQ(actual.quiet, expected.quiet) << row;
}

struct GoodCase {
    Arguments arguments;
    // Applied to options that hold only the server "mx", as each row starts from.
    std::function<void(Options&)> expect;
};

TEST(ParseArgumentsTest, FillsInEveryOption)
{
    const GoodCase cases[] = {
        {{"--server", "mx"}, [](Options&) {}},
        {{"--server", "mx", "--port", "2525", "--from", "me@example.org", "--from-name", "Me", "--to",
          "you@example.org", "--to-name", "You", "--subject", "Hi", "--body", "/tmp/body.txt",
          "--timeout-connect", "30", "--timeout-lookup", "7", "--quiet"},
         [](Options& o) {
             o.port = 2525;
             o.fromAddress = "me@example.org";
             o.fromName = "Me";
             o.toAddress = "you@example.org";
             o.toName = "You";
             o.subject = "Hi";
             o.bodyPath = "/tmp/body.txt";
             o.timeoutConnect = 30;
             o.timeoutLookup = 7;
             o.quiet = true;
         }},
        // Options in any order, the value attached with "=".
        {{"--quiet", "--port=1", "--server=mx", "--subject=a=b", "--timeout-connect=0"},
         [](Options& o) {
             o.quiet = true;
             o.port = 1;
             o.subject = "a=b";
         }},
        {{"--server", "mx", "--port", "65535", "--timeout-connect", "2147483647", "--timeout-lookup", "0"},
         [](Options& o) {
             o.port = 65535;
             o.timeoutConnect = 2147483647;
         }},
        // A value is the next argument whatever it looks like; an attached one may be empty.
        {{"--server", "mx", "--subject", "--quiet", "--from-name="},
         [](Options& o) { o.subject = "--quiet"; }},
        {{"--server", "first", "--server", "mx", "--body", "a", "--body", "b"},
         [](Options& o) { o.bodyPath = "b"; }},
        // Repeatable options keep every value in order; an entry's "|" is kept for the sender.
        {{"--server", "mx", "--list-to", "a@example.org", "--cc", "b@example.org|Bea", "--list-to",
          "c@example.org|C|D", "--bcc", "d@example.org", "--cc", "e@example.org", "--bcc", "f@example.org|",
          "--attach", "/tmp/one", "--attach", "two", "--header", "X-One: 1", "--header", "X-Two: 2"},
         [](Options& o) {
             o.listTo = {"a@example.org", "c@example.org|C|D"};
             o.listCc = {"b@example.org|Bea", "e@example.org"};
             o.listBcc = {"d@example.org", "f@example.org|"};
             o.attachments = {"/tmp/one", "two"};
             o.headers = {"X-One: 1", "X-Two: 2"};
         }},
        // UTF-8 texts stay whole, whatever their script; paths stay the bytes they were given as.
        {{"--server", "mx", "--from-name", "Ayşe Işık", "--to-name", "€ å", "--subject", "Grüße 日本 😀",
          "--cc", "x@example.org|Ζωή", "--body", "/tmp/İndirilenler/Köln.txt", "--attach", "/tmp/Œuvre \xE9",
          "--header", "X-Who: Émile"},
         [](Options& o) {
             o.fromName = "Ayşe Işık";
             o.toName = "€ å";
             o.subject = "Grüße 日本 😀";
             o.listCc = {"x@example.org|Ζωή"};
             o.bodyPath = "/tmp/İndirilenler/Köln.txt";
             o.attachments = {"/tmp/Œuvre \xE9"};
             o.headers = {"X-Who: Émile"};
         }},
        // A text whose bytes are not UTF-8 is taken for Windows-1252; a path is never converted.
        {{"--server", "mx", "--from-name", "J\xFCrgen \x80", "--body", "/tmp/K\xF6ln.txt"},
         [](Options& o) {
             o.fromName = "Jürgen €";
             o.bodyPath = "/tmp/K\xF6ln.txt";
         }},
        {{"--server", "mäil.example"}, [](Options& o) { o.server = "mäil.example"; }},
        // As git send-email and other callers of sendmail give them: -f, -i, -oi and bare
        // recipients after the options; -t alone reads the message from standard input.
        {{"--server", "mx", "-t", "-f", "me@example.org", "-i", "a@example.org", "-oi", "b@example.org"},
         [](Options& o) {
             o.recipientsFromMessage = true;
             o.messagePath = "-";
             o.fromAddress = "me@example.org";
             o.listTo = {"a@example.org", "b@example.org"};
         }},
        {{"--server", "mx", "--message", "m.eml", "-t", "--to", "you@example.org", "--bcc", "b@example.org"},
         [](Options& o) {
             o.recipientsFromMessage = true;
             o.messagePath = "m.eml";
             o.toAddress = "you@example.org";
             o.listBcc = {"b@example.org"};
         }},
        {{"--server", "mx", "--message=-"}, [](Options& o) { o.messagePath = "-"; }},
        {{"--server", "mx", "--body", "-", "--subject", "cron"},
         [](Options& o) {
             o.bodyPath = "-";
             o.subject = "cron";
         }},
    };
    for (const auto& row : cases) {
        const std::string label = testing::PrintToString(row.arguments);
        ParsedArguments parsed = ParseArguments(row.arguments);
        ASSERT_EQ(parsed.outcome, Outcome::Send) << label << ": " << parsed.message;
        EXPECT_EQ(parsed.message, "") << label;
        Options expected;
        expected.server = "mx";
        row.expect(expected);
        ExpectSameOptions(parsed.options, expected, label);
    }
}

TEST(ParseArgumentsTest, TakesTheOptionsOfSubmission)
{
    const std::string fingerprint = "ab:" + std::string(62, '0');
    const ParsedArguments parsed = ParseArguments({"--server", "mx", "--security", "starttls", "--user",
                                                   "j\xC3\xB6rg", "--password-file", "/run/pw", "--trust-fingerprint",
                                                   fingerprint});
    ASSERT_EQ(parsed.outcome, Outcome::Send) << parsed.message;
    EXPECT_EQ(parsed.options.security, Options::Security::StartTls);
    // The login is kept in UTF-8, as given.
    EXPECT_EQ(parsed.options.user, "j\xC3\xB6rg");
    EXPECT_EQ(parsed.options.passwordPath, "/run/pw");
    EXPECT_EQ(parsed.options.trustFingerprint, fingerprint);
    EXPECT_EQ(ParseArguments({"--server", "mx", "--security=tls"}).options.security, Options::Security::Tls);
    EXPECT_EQ(ParseArguments({"--server", "mx", "--security", "none"}).options.security, Options::Security::None);
    EXPECT_EQ(ParseArguments({"--server", "mx"}).options.security, Options::Security::None);
}

TEST(ParseArgumentsTest, HelpAndVersionNeedNoServer)
{
    const struct {
        Arguments arguments;
        Outcome outcome;
    } cases[] = {
        {{"--help"}, Outcome::Help},
        {{"--server", "mx", "--help", "--quiet"}, Outcome::Help},
        {{"--version"}, Outcome::Version},
        {{"--server", "mx", "--version"}, Outcome::Version},
        // Asked for both, the usage says more.
        {{"--version", "--help"}, Outcome::Help},
        // Bad arguments still count as bad beside them.
        {{"--help", "--port", "0"}, Outcome::Invalid},
        {{"--version", "--bogus"}, Outcome::Invalid},
        {{"--version=1"}, Outcome::Invalid},
    };
    for (const auto& row : cases)
        EXPECT_EQ(ParseArguments(row.arguments).outcome, row.outcome) << testing::PrintToString(row.arguments);
}

TEST(ParseArgumentsTest, RejectsBadArgumentsWithOneLine)
{
    const struct {
        Arguments arguments;
        const char* message;
    } cases[] = {
        {{}, "--server is required"},
        {{"--port", "25", "--quiet"}, "--server is required"},
        {{"--server", ""}, "--server is required"},
        {{"--server="}, "--server is required"},
        {{"--server"}, "--server needs a value"},
        {{"--server", "mx", "--cc"}, "--cc needs a value"},
        {{"--server", "mx", "--body"}, "--body needs a value"},
        {{"--server", "mx", "--bogus", "1"}, "unknown option --bogus"},
        {{"--server", "mx", "-s", "Hi"}, "unknown option -s"},
        {{"--server", "mx", "--Quiet"}, "unknown option --Quiet"},
        {{"--bogus=1"}, "unknown option --bogus=1"},
        {{"--server", "mx", "extra"}, "unexpected argument extra"},
        {{"--server", "mx", "--quiet=yes"}, "--quiet takes no value"},
        {{"--server", "mx", "--port", "0"}, "--port needs a number from 1 to 65535, not \"0\""},
        {{"--server", "mx", "--port", "65536"}, "--port needs a number from 1 to 65535, not \"65536\""},
        {{"--server", "mx", "--port", "-1"}, "--port needs a number from 1 to 65535"},
        {{"--server", "mx", "--port", "+25"}, "--port needs a number from 1 to 65535"},
        {{"--server", "mx", "--port", " 25"}, "--port needs a number from 1 to 65535"},
        {{"--server", "mx", "--port", "25x"}, "--port needs a number from 1 to 65535"},
        {{"--server", "mx", "--port", "0x19"}, "--port needs a number from 1 to 65535"},
        {{"--server", "mx", "--port="}, "--port needs a number from 1 to 65535, not \"\""},
        {{"--server", "mx", "--port", "99999999999999999999"}, "--port needs a number from 1 to 65535"},
        {{"--server", "mx", "--timeout-connect", "-1"},
         "--timeout-connect needs a whole number of seconds, 0 or more, not \"-1\""},
        {{"--server", "mx", "--timeout-connect", "1.5"}, "--timeout-connect needs a whole number of seconds"},
        {{"--server", "mx", "--timeout-lookup", "x"}, "--timeout-lookup needs a whole number of seconds"},
        {{"--server", "mx", "--timeout-lookup", "2147483648"}, "--timeout-lookup needs a whole number of seconds"},
        {{"--server", "mx", "--timeout-lookup", ""}, "--timeout-lookup needs a whole number of seconds"},
        {{"--server", "mx", "--security", "ssl"}, "--security needs none, starttls or tls, not \"ssl\""},
        {{"--server", "mx", "--security", "STARTTLS"}, "--security needs none, starttls or tls"},
        {{"--server", "mx", "--trust-fingerprint", "AB:CD"}, "--trust-fingerprint needs the 64 hexadecimal digits"},
        {{"--server", "mx", "--trust-fingerprint", std::string(64, 'g')}, "--trust-fingerprint needs the 64"},
        {{"--server", "mx", "--trust-fingerprint", std::string(65, 'a')}, "--trust-fingerprint needs the 64"},
        // Never a password on the command line, where every user of the machine can read it.
        {{"--server", "mx", "--password", "secret"}, "unknown option --password"},
        {{"--server", "mx", "--password-file"}, "--password-file needs a value"},
        // The first fault is the one reported.
        {{"--port", "0", "--bogus"}, "--port needs a number from 1 to 65535"},
    };
    for (const auto& row : cases) {
        const std::string label = testing::PrintToString(row.arguments);
        ParsedArguments parsed = ParseArguments(row.arguments);
        EXPECT_EQ(parsed.outcome, Outcome::Invalid) << label;
        EXPECT_EQ(parsed.message.rfind(row.message, 0), 0u) << label << ": " << parsed.message;
        EXPECT_EQ(parsed.message.find('\n'), std::string::npos) << label;
    }
}

TEST(ParseArgumentsTest, TakesOnlyMailboxesForTheEnvelope)
{
    const Arguments good[] = {
        {"--server", "mx", "--from", "me@example.org", "--to", "\"you and i\"@[127.0.0.1]", "--list-to",
         "a@[IPv6:::1]|A", "--cc", "j\xC3\xB6rg@example.org", "--bcc", "b@example.org|B|C"},
        // The null reverse path.
        {"--server", "mx", "--from", ""},
        // Windows-1252 bytes become UTF-8, which a server that offers SMTPUTF8 takes.
        {"--server", "mx", "--to", "j\xF6rg@example.org"},
    };
    for (const Arguments& arguments : good) {
        const ParsedArguments parsed = ParseArguments(arguments);
        EXPECT_EQ(parsed.outcome, Outcome::Send) << testing::PrintToString(arguments) << ": " << parsed.message;
    }

    const std::string kEntry = " needs a mailbox such as name@example.org, optionally followed by \"|\" and a name, not \"";
    const std::string kMailbox = " needs a mailbox such as name@example.org, not \"";
    const struct {
        Arguments arguments;
        std::string message;
    } bad[] = {
        {{"--server", "mx", "--to", "a@b.org> NOTIFY=SUCCESS ORCPT=rfc822;x"},
         "--to" + kMailbox + "a@b.org> NOTIFY=SUCCESS ORCPT=rfc822;x\""},
        {{"--server", "mx", "--to", "a@b.org>,<c@d.org"}, "--to" + kMailbox + "a@b.org>,<c@d.org\""},
        {{"--server", "mx", "--to", ""}, "--to" + kMailbox + "\""},
        {{"--server", "mx", "--to=nobody"}, "--to" + kMailbox + "nobody\""},
        {{"--server", "mx", "--from", "me@example.org>\r\nRCPT TO:<x@example.org"},
         "--from" + kMailbox + "me@example.org>\\r\\nRCPT TO:<x@example.org\""},
        {{"--server", "mx", "--from", "<>"}, "--from" + kMailbox + "<>\""},
        {{"--server", "mx", "--list-to", "a b@example.org|A"}, "--list-to" + kEntry + "a b@example.org|A\""},
        {{"--server", "mx", "--cc", "|Only A Name"}, "--cc" + kEntry + "|Only A Name\""},
        {{"--server", "mx", "--bcc", "a..b@example.org"}, "--bcc" + kEntry + "a..b@example.org\""},
        {{"--server", "mx", "--bcc", std::string(65, 'l') + "@example.org"},
         "--bcc" + kEntry + std::string(65, 'l') + "@example.org\""},
        {{"--server", "mx", "--cc", "a@example.org\t"}, "--cc" + kEntry + "a@example.org\t\""},
    };
    for (const auto& row : bad) {
        const std::string label = testing::PrintToString(row.arguments);
        const ParsedArguments parsed = ParseArguments(row.arguments);
        EXPECT_EQ(parsed.outcome, Outcome::Invalid) << label;
        EXPECT_EQ(parsed.message, row.message) << label;
    }
}

TEST(UsageTextTest, NamesEveryOption)
{
    const std::string usage(UsageText());
    for (const char* option : {"--server", "--port", "--from", "--from-name", "--to", "--to-name", "--list-to", "--cc",
                               "--bcc", "--subject", "--body", "--message", "-t", "-f", "--attach", "--header", "--timeout-connect",
                               "--timeout-lookup", "--security", "--user", "--password-file", "--trust-fingerprint",
                               "--quiet", "--help", "--version"})
        EXPECT_NE(usage.find(std::string("  ") + option + " "), std::string::npos) << option;
    EXPECT_EQ(usage.back(), '\n');
}

TEST(UsageTextTest, TheManualPageDescribesEveryOptionOfTheUsage)
{
    std::ifstream file(MAILSEND_MANUAL);
    ASSERT_TRUE(file) << MAILSEND_MANUAL;
    const std::string page((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::regex option(R"(\n  (--[a-z-]+))");
    const std::string usage(UsageText());
    int found = 0;
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option); it != std::sregex_iterator(); ++it) {
        ++found;
        // As the page writes an option's term: ".B \-\-quiet" or ".BI \-\-port " n"".
        const std::string term = std::regex_replace(it->str(1), std::regex("-"), "\\-");
        EXPECT_TRUE(page.find("\n.B " + term + "\n") != std::string::npos ||
                    page.find("\n.BI " + term + " \"") != std::string::npos)
            << it->str(1);
    }
    EXPECT_GT(found, 0);
}

} // namespace
} // namespace tools::mailsend
