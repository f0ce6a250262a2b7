#include "app/rules/ThunderbirdFilter.h"

namespace gorvane::rules {
namespace {

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::optional<std::string> Line(std::string_view attribute, std::string_view value, std::string_view lineEnd)
{
    std::optional<std::string> quoted = QuotedFilterValue(value);
    if (!quoted)
        return std::nullopt;
    return std::string(attribute) + "=\"" + *quoted + "\"" + std::string(lineEnd);
}

// Thunderbird's reader takes the byte 0xFF, which UTF-8 never has, for the end of the file.
constexpr char kEndOfFile = '\xFF';

} // namespace

std::optional<std::string> QuotedFilterValue(std::string_view value)
{
    std::string quoted;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"') {
            quoted += "\\\"";
        } else if (c == '\\') {
            if (i + 1 == value.size())
                return std::nullopt;
            quoted += "\\\\";
            quoted += value[++i];
        } else {
            quoted += c;
        }
    }
    return quoted;
}

std::string ConditionTermValue(std::string_view value)
{
    const bool quote = value.find(')') != std::string_view::npos ||
                       (!value.empty() && (IsWhiteSpace(value.front()) || value.front() == '"'));
    std::string term = quote ? "\"" : "";
    for (char c : value) {
        if (c == '"')
            term += '\\';
        term += c;
    }
    if (quote)
        term += '"';
    return term;
}

std::optional<std::string> ThunderbirdBanFilter(std::string_view address, std::string_view lineEnd)
{
    const std::string a(address);
    // 17: when mail arrives (1) and when the user runs the filters by hand (16).
    std::optional<std::string> lines[] = {
        Line("name", "Ban On " + a, lineEnd),
        Line("enabled", "yes", lineEnd),
        Line("type", "17", lineEnd),
        Line("action", "Delete", lineEnd),
        Line("condition", "AND (from,contains," + ConditionTermValue(address) + ")", lineEnd),
    };
    std::string filter;
    for (const std::optional<std::string>& line : lines) {
        if (!line)
            return std::nullopt;
        filter += *line;
    }
    return filter;
}

void FilterFileEnd::Read(std::string_view piece)
{
    for (char c : piece) {
        // The line end that the file's first line has; a file without one takes the system's.
        if (c == '\n' && !lineEndKnown_) {
            lineEndKnown_ = true;
            crLf_ = !empty_ && last_ == '\r';
        }
        empty_ = false;
        last_ = c;
        switch (place_) {
        case Place::BeforeName:
            if (c == kEndOfFile)
                place_ = Place::Damaged;
            else if (!IsWhiteSpace(c))
                place_ = c == '=' ? Place::BeforeValue : Place::InName;
            break;
        case Place::InName:
            if (c == kEndOfFile)
                place_ = Place::Damaged;
            else if (c == '=' || IsWhiteSpace(c))
                place_ = Place::BeforeValue;
            break;
        case Place::BeforeValue:
            if (c == '"')
                place_ = Place::InValue;
            else if (!IsWhiteSpace(c))
                place_ = Place::Damaged;
            break;
        case Place::InValue:
            if (c == '\\')
                place_ = Place::AfterEscape;
            else if (c == '"' || c == '\n' || c == '\r' || c == kEndOfFile)
                place_ = Place::BeforeName;
            break;
        case Place::AfterEscape:
            place_ = c == '\\' ? Place::Taken : Place::InValue;
            break;
        case Place::Taken:
            place_ = Place::InValue;
            break;
        case Place::Damaged:
            return;
        }
    }
}

bool FilterFileEnd::TakesAFilter() const
{
    return place_ == Place::BeforeName || place_ == Place::InValue;
}

std::optional<std::string> FilterFileEnd::Addition(std::string_view address) const
{
    if (!TakesAFilter())
        return std::nullopt;
    const std::string lineEnd(crLf_ ? "\r\n" : lineEndKnown_ ? "\n" : kThunderbirdLineEnd);
    std::optional<std::string> filter = ThunderbirdBanFilter(address, lineEnd);
    if (!filter)
        return std::nullopt;
    std::string addition;
    if (empty_)
        addition = "version=\"9\"" + lineEnd + "logging=\"no\"" + lineEnd;
    else if (place_ == Place::InValue || (last_ != '\n' && last_ != '\r'))
        addition = lineEnd;
    return addition + *filter;
}

std::optional<std::string> WithThunderbirdBanFilter(std::string_view content, std::string_view address)
{
    FilterFileEnd end;
    end.Read(content);
    std::optional<std::string> addition = end.Addition(address);
    if (!addition)
        return std::nullopt;
    return std::string(content) + *addition;
}

} // namespace gorvane::rules
