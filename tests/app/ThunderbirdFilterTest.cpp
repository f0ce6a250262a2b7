#include "app/rules/ThunderbirdFilter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using gorvane::rules::WithThunderbirdBanFilter;

const std::string kHeader = "version=\"9\"\nlogging=\"no\"\n";

std::string Filter(const std::string& name, const std::string& condition, const std::string& end = "\n")
{
    return "name=\"" + name + "\"" + end + "enabled=\"yes\"" + end + "type=\"17\"" + end + "action=\"Delete\"" + end +
           "condition=\"" + condition + "\"" + end;
}

// The bytes the file holds afterwards, byte for byte.
TEST(ThunderbirdFilter, BytesAppended)
{
    const std::string existing = kHeader + Filter("Old", "AND (subject,contains,x)");
    struct Case {
        const char* what;
        std::string before;
        std::string address;
        std::string after;
    } cases[] = {
        {"new file", "", "spam@example.org",
         kHeader + Filter("Ban On spam@example.org", "AND (from,contains,spam@example.org)")},
        {"existing filters", existing, "spam@example.org",
         existing + Filter("Ban On spam@example.org", "AND (from,contains,spam@example.org)")},
        {"another header kept", "version=\"8\"\nlogging=\"yes\"\n", "a@b",
         "version=\"8\"\nlogging=\"yes\"\n" + Filter("Ban On a@b", "AND (from,contains,a@b)")},
        {"last line without its end", kHeader + "name=\"Old\"", "a@b",
         kHeader + "name=\"Old\"\n" + Filter("Ban On a@b", "AND (from,contains,a@b)")},
        {"the file's CR LF", "version=\"9\"\r\nlogging=\"no\"\r\n", "a@b",
         "version=\"9\"\r\nlogging=\"no\"\r\n" + Filter("Ban On a@b", "AND (from,contains,a@b)", "\r\n")},
        // A quote takes a backslash; a backslash takes one and the character after it stands.
        {"quote and backslash", "", "a\"b\\c@x",
         kHeader + Filter("Ban On a\\\"b\\\\c@x", "AND (from,contains,a\\\\\"b\\\\c@x)")},
        {"backslash before a quote", "", "a\\\"b@x",
         kHeader + Filter("Ban On a\\\\\"b@x", "AND (from,contains,a\\\\\\\\\"b@x)")},
        // A closing parenthesis would end the term: the value goes in quotes.
        {"parenthesis", "", "a)b@x", kHeader + Filter("Ban On a)b@x", "AND (from,contains,\\\"a)b@x\\\")")},
        // Everything after the operator's comma is the value.
        {"comma", "", "a,b(c@x", kHeader + Filter("Ban On a,b(c@x", "AND (from,contains,a,b(c@x)")},
        {"leading space", "", " a@x", kHeader + Filter("Ban On  a@x", "AND (from,contains,\\\" a@x\\\")")},
        {"any script, in UTF-8", "", "пётр@пример.рф",
         kHeader + Filter("Ban On пётр@пример.рф", "AND (from,contains,пётр@пример.рф)")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithThunderbirdBanFilter(c.before, c.address), c.after) << c.what;
}

// Where the old bytes end, as Thunderbird reads them, decides what goes before the filter; a
// file that Thunderbird would stop reading before the filter takes none. The bytes cut into
// pieces anywhere decide the same.
TEST(ThunderbirdFilter, EndOfTheOldBytes)
{
    const std::string filter = Filter("Ban On a@b", "AND (from,contains,a@b)");
    struct Case {
        const char* what;
        std::string before;
        std::optional<std::string> addition;
    } cases[] = {
        {"empty", "", kHeader + filter},
        {"a value closed by its line end", kHeader + "name=\"Old\n", filter},
        {"a value closed by its quote", kHeader + "name=\"Old\"", "\n" + filter},
        {"white space after a value", kHeader + "name=\"Old\" \t", "\n" + filter},
        {"a value still open", kHeader + "name=\"Old", "\n" + filter},
        {"a quote taken by its backslash", kHeader + "name=\"Old\\\"", "\n" + filter},
        {"a line end taken by a backslash", kHeader + "name=\"Old\\\n", "\n" + filter},
        {"a line end taken after an escaped backslash", kHeader + "name=\"Old\\\\\n", "\n" + filter},
        {"CR LF of the first line", "version=\"9\"\r\nlogging=\"no\"\n",
         Filter("Ban On a@b", "AND (from,contains,a@b)", "\r\n")},
        {"a byte 0xFF ends a value", kHeader + "name=\"Old\xFF", "\n" + filter},
        {"a name without a value", kHeader + "name", std::nullopt},
        {"a name and its equals sign", kHeader + "name=", std::nullopt},
        {"a value without its opening quote", kHeader + "name=Old\n", std::nullopt},
        {"a backslash at the end", kHeader + "name=\"Old\\", std::nullopt},
        {"an escaped backslash at the end", kHeader + "name=\"Old\\\\", std::nullopt},
        {"damaged before the header", "nonsense\n" + kHeader, std::nullopt},
        {"a byte 0xFF where a name goes", kHeader + "\xFFname=\"Old\"\n", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WithThunderbirdBanFilter(c.before, "a@b"),
                  c.addition ? std::optional<std::string>(c.before + *c.addition) : std::nullopt)
            << c.what;
        for (std::size_t cut = 0; cut <= c.before.size(); ++cut) {
            gorvane::rules::FilterFileEnd end;
            end.Read(std::string_view(c.before).substr(0, cut));
            end.Read(std::string_view(c.before).substr(cut));
            EXPECT_EQ(end.TakesAFilter(), c.addition.has_value()) << c.what << ", cut at " << cut;
            EXPECT_EQ(end.Addition("a@b"), c.addition) << c.what << ", cut at " << cut;
        }
    }
}

TEST(ThunderbirdFilter, SameAddressTwiceGivesTwoFilters)
{
    const std::optional<std::string> once = WithThunderbirdBanFilter("", "a@b");
    ASSERT_TRUE(once);
    const std::string filter = Filter("Ban On a@b", "AND (from,contains,a@b)");
    EXPECT_EQ(WithThunderbirdBanFilter(*once, "a@b"), kHeader + filter + filter);
}

// A value that ends in a backslash of its own has no form: the closing quote would be taken
// for the character after it. Two at the end are one escaped pair.
TEST(ThunderbirdFilter, TrailingBackslashHasNoForm)
{
    EXPECT_EQ(WithThunderbirdBanFilter("", "a@b\\"), std::nullopt);
    EXPECT_EQ(WithThunderbirdBanFilter("", "a\\\\\\"), std::nullopt);
    EXPECT_NE(WithThunderbirdBanFilter("", "a\\\\"), std::nullopt);
}

// Thunderbird's reading of the file, as its format is documented and its reader behaves: a
// quoted value where `\"` is a quote, `\\` is a backslash that takes the next character as it
// stands, and any other backslash is itself; the value ends at a quote or a line end.
std::vector<std::pair<std::string, std::string>> ReadAttributes(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> attributes;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        const auto equals = text.find('=', at);
        if (equals == std::string::npos || equals + 1 >= text.size() || text[equals + 1] != '"')
            break;
        std::string name = text.substr(at, equals - at);
        std::string value;
        at = equals + 2;
        while (at < text.size()) {
            char c = text[at++];
            if (c == '\\' && at < text.size()) {
                char next = text[at++];
                if (next == '"') {
                    value += '"';
                } else if (next == '\\') {
                    value += '\\';
                    if (at < text.size())
                        value += text[at++];
                } else {
                    value += '\\';
                    value += next;
                }
                continue;
            }
            if (c == '"' || c == '\n' || c == '\r')
                break;
            value += c;
        }
        attributes.emplace_back(std::move(name), std::move(value));
    }
    return attributes;
}

// The value of a condition's single term "AND (attribute,operator,value)": the term ends at
// the first ")" outside quotes (`\"` being no quote), its `\"` become quotes, the value is
// what follows the second comma, and one that starts with a quote loses it and its last one.
std::optional<std::string> TermValue(const std::string& condition)
{
    const auto open = condition.find('(');
    if (open == std::string::npos)
        return std::nullopt;
    bool inQuote = false;
    std::size_t end = open + 1;
    for (; end < condition.size(); ++end) {
        if (condition[end] == '\\' && end + 1 < condition.size() && condition[end + 1] == '"')
            ++end;
        else if (condition[end] == ')' && !inQuote)
            break;
        else if (condition[end] == '"')
            inQuote = !inQuote;
    }
    if (end >= condition.size() || end + 1 != condition.size())
        return std::nullopt;
    std::string term;
    for (std::size_t i = open + 1; i < end; ++i) {
        if (condition[i] == '\\' && i + 1 < end && condition[i + 1] == '"')
            ++i;
        term += condition[i];
    }
    const auto first = term.find(',');
    const auto second = first == std::string::npos ? first : term.find(',', first + 1);
    if (second == std::string::npos || term.substr(0, second) != "from,contains")
        return std::nullopt;
    std::string value = term.substr(second + 1);
    std::size_t start = 0;
    while (start < value.size() && std::isspace(static_cast<unsigned char>(value[start])))
        ++start;
    value.erase(0, start);
    if (!value.empty() && value.front() == '"') {
        value.erase(0, 1);
        if (!value.empty() && value.back() == '"')
            value.pop_back();
    }
    return value;
}

// Whatever the address holds, Thunderbird reads back a filter for exactly that address.
TEST(ThunderbirdFilter, ThunderbirdReadsBackTheAddress)
{
    const std::string addresses[] = {
        "spam@example.org", "a\"b@x",   "\"quoted\"@x", "a\\b@x",  "a\\\\b@x", "a\\\"b@x", "a\\\")@x",
        "a)b\"@x",          "x\"",      "\")x\"",       "(a)@x",   "a,b,c@x",  " lead@x",  "\tlead@x",
        "\"lead@x",         "a\\)\\(b", "пётр@пример.рф", "ends\\\\",
    };
    for (const std::string& address : addresses) {
        const std::optional<std::string> file = WithThunderbirdBanFilter(kHeader, address);
        ASSERT_TRUE(file) << address;
        const auto attributes = ReadAttributes(*file);
        ASSERT_EQ(attributes.size(), 7u) << address << "\n" << *file;
        const std::pair<std::string, std::string> expected[] = {
            {"version", "9"}, {"logging", "no"}, {"name", "Ban On " + address}, {"enabled", "yes"}, {"type", "17"},
            {"action", "Delete"}};
        for (std::size_t i = 0; i < std::size(expected); ++i)
            EXPECT_EQ(attributes[i], expected[i]) << address;
        EXPECT_EQ(attributes[6].first, "condition");
        EXPECT_EQ(TermValue(attributes[6].second), address) << attributes[6].second;
    }
}

} // namespace
