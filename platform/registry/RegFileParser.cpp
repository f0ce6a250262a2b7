#include "platform/registry/RegFileParser.h"

#include "platform/registry/KeyName.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform::registry {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view TrimLeft(std::string_view text)
{
    auto start = text.find_first_not_of(kBlanks);
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string_view TrimRight(std::string_view text)
{
    auto end = text.find_last_not_of(kBlanks);
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string_view Trim(std::string_view text)
{
    return TrimRight(TrimLeft(text));
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && SameName(text.substr(0, prefix.size()), prefix);
}

std::vector<std::string_view> PhysicalLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Joins continued lines: a line that ends with a backslash, followed by an indented line.
std::vector<std::string> LogicalLines(const std::vector<std::string_view>& lines)
{
    std::vector<std::string> joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line(TrimRight(lines[i]));
        while (!line.empty() && line.back() == '\\' && i + 1 < lines.size()
               && !lines[i + 1].empty() && kBlanks.find(lines[i + 1].front()) != std::string_view::npos) {
            line.pop_back();
            line += TrimRight(TrimLeft(lines[++i]));
        }
        joined.push_back(std::move(line));
    }
    return joined;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One to `maxDigits` hexadecimal digits and nothing else.
std::optional<std::uint32_t> HexNumber(std::string_view text, std::size_t maxDigits)
{
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    std::uint32_t number = 0;
    for (char c : text) {
        int digit = HexDigit(c);
        if (digit < 0)
            return std::nullopt;
        number = number * 16 + static_cast<std::uint32_t>(digit);
    }
    return number;
}

// A quoted name or string at the start of text, its escapes undone; text is left after the
// closing quote.
std::optional<std::string> Quoted(std::string_view& text)
{
    if (text.empty() || text.front() != '"')
        return std::nullopt;
    std::string result;
    for (std::size_t i = 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            text.remove_prefix(i + 1);
            return result;
        }
        // Only these two are escapes; any other backslash stands for itself.
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"'))
            c = text[++i];
        result += c;
    }
    return std::nullopt;
}

std::optional<std::string> HexBytes(std::string_view list)
{
    std::string bytes;
    while (!list.empty()) {
        auto comma = list.find(',');
        std::string_view item = Trim(list.substr(0, comma));
        // An empty item is a stray comma, as at the end of a hand-edited list.
        if (!item.empty()) {
            auto byte = HexNumber(item, 2);
            if (!byte)
                return std::nullopt;
            bytes += static_cast<char>(*byte);
        }
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return bytes;
}

std::string NumberBytes(std::uint32_t number)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((number >> (8 * i)) & 0xFF);
    return bytes;
}

std::optional<Value> Data(std::string_view text)
{
    if (text.starts_with('"')) {
        auto data = Quoted(text);
        if (!data || !Trim(text).empty())
            return std::nullopt;
        return Value{kString, std::move(*data)};
    }
    if (StartsWithNoCase(text, "dword:")) {
        auto number = HexNumber(Trim(text.substr(6)), 8);
        if (!number)
            return std::nullopt;
        return Value{kNumber, NumberBytes(*number)};
    }
    if (!StartsWithNoCase(text, "hex"))
        return std::nullopt;
    text.remove_prefix(3);
    std::uint32_t type = kBinary;
    if (text.starts_with('(')) {
        auto close = text.find(')');
        if (close == std::string_view::npos)
            return std::nullopt;
        auto number = HexNumber(Trim(text.substr(1, close - 1)), 8);
        if (!number)
            return std::nullopt;
        type = *number;
        text.remove_prefix(close + 1);
    }
    if (!text.starts_with(':'))
        return std::nullopt;
    auto bytes = HexBytes(text.substr(1));
    if (!bytes)
        return std::nullopt;
    return Value{type, std::move(*bytes)};
}

std::optional<NamedValue> ValueLine(std::string_view line)
{
    std::string name;
    if (line.starts_with('@')) {
        line.remove_prefix(1);
    } else {
        auto quoted = Quoted(line);
        if (!quoted)
            return std::nullopt;
        name = std::move(*quoted);
    }
    line = TrimLeft(line);
    if (!line.starts_with('='))
        return std::nullopt;
    // "name"=- deletes a value on import; there is nothing to delete here.
    auto value = Data(Trim(line.substr(1)));
    if (!value)
        return std::nullopt;
    return NamedValue{std::move(name), std::move(*value)};
}

// The key that a key line names below HKEY_CURRENT_USER, or empty when its values are to be
// left out (another root, a deleted key, a line that can't be read).
std::optional<std::string> KeyLine(std::string_view line)
{
    auto close = line.rfind(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    std::string_view path = line.substr(1, close - 1);
    if (path.starts_with('-'))
        return std::nullopt;
    std::string_view root = path.substr(0, path.find('\\'));
    if (!SameName(root, "HKEY_CURRENT_USER") && !SameName(root, "HKCU"))
        return std::nullopt;
    path.remove_prefix(root.size());
    return std::string(path);
}

bool IsBlank(std::string_view line)
{
    return Trim(line).empty();
}

} // namespace

std::optional<Key> ParseRegFile(std::string_view text)
{
    auto lines = PhysicalLines(text);
    std::size_t first = 0;
    while (first < lines.size() && IsBlank(lines[first]))
        ++first;
    Key root;
    if (first == lines.size())
        return root;
    if (Trim(lines[first]) != "REGEDIT4")
        return std::nullopt;
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first) + 1);

    Key* current = nullptr;
    for (const auto& logical : LogicalLines(lines)) {
        std::string_view line = TrimLeft(logical);
        if (line.empty() || line.starts_with(';'))
            continue;
        if (line.starts_with('[')) {
            current = nullptr;
            if (auto path = KeyLine(line)) {
                current = &root.Make(*path, false);
                current->SetListed(true);
            }
            continue;
        }
        if (current == nullptr)
            continue;
        if (auto value = ValueLine(line))
            current->SetValue(value->name, std::move(value->value));
    }
    return root;
}

} // namespace platform::registry
