#include "app/rules/ThunderbirdFilter.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// Where the first byte that may end a value lies, from `at` on, looked for sixteen bytes at a
// time where the processor can (the bytes after the last such block are left to the caller).
std::size_t ValueStop(std::string_view piece, std::size_t at)
{
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), feed = _mm_set1_epi8('\n'),
                  carriageReturn = _mm_set1_epi8('\r'), endOfFile = _mm_set1_epi8(kEndOfFile);
    for (; at + 16 <= piece.size(); at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece.data() + at));
        const __m128i found =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                         _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, feed), _mm_cmpeq_epi8(bytes, carriageReturn)),
                                      _mm_cmpeq_epi8(bytes, endOfFile)));
        if (const int mask = _mm_movemask_epi8(found))
            return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    return at;
}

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
    if (piece.empty())
        return;
    // The line end that the file's first line has; a file without one takes the system's.
    if (!lineEndKnown_) {
        if (const auto feed = piece.find('\n'); feed != std::string_view::npos) {
            lineEndKnown_ = true;
            crLf_ = feed > 0 ? piece[feed - 1] == '\r' : !empty_ && last_ == '\r';
        }
    }
    empty_ = false;
    last_ = piece.back();
    // Names and values make up nearly all of a file: their bytes are passed over a run at a time,
    // stopping only at the few that end them.
    static const auto stops = [] {
        struct {
            bool name[256] = {};
            bool value[256] = {};
        } table;
        for (int c = 0; c < 256; ++c) {
            const char byte = static_cast<char>(c);
            table.name[c] = byte == '=' || byte == kEndOfFile || IsWhiteSpace(byte);
            table.value[c] = byte == '\\' || byte == '"' || byte == '\n' || byte == '\r' || byte == kEndOfFile;
        }
        return table;
    }();
    const auto stopsAt = [](const bool (&table)[256], char c) { return table[static_cast<unsigned char>(c)]; };
    // Kept in a local: a store to the member could, for all the compiler knows, change the bytes.
    Place place = place_;
    const std::size_t size = piece.size();
    for (std::size_t i = 0; i < size && place != Place::Damaged; ++i) {
        if (place == Place::InValue) {
            i = ValueStop(piece, i);
            while (i < size && !stopsAt(stops.value, piece[i]))
                ++i;
        } else if (place == Place::InName) {
            while (i < size && !stopsAt(stops.name, piece[i]))
                ++i;
        }
        if (i == size)
            break;
        const char c = piece[i];
        switch (place) {
        case Place::BeforeName:
            if (c == kEndOfFile)
                place = Place::Damaged;
            else if (!IsWhiteSpace(c))
                place = c == '=' ? Place::BeforeValue : Place::InName;
            break;
        case Place::InName:
            place = c == kEndOfFile ? Place::Damaged : Place::BeforeValue;
            break;
        case Place::BeforeValue:
            if (c == '"')
                place = Place::InValue;
            else if (!IsWhiteSpace(c))
                place = Place::Damaged;
            break;
        case Place::InValue:
            place = c == '\\' ? Place::AfterEscape : Place::BeforeName;
            break;
        case Place::AfterEscape:
            place = c == '\\' ? Place::Taken : Place::InValue;
            break;
        case Place::Taken:
            place = Place::InValue;
            break;
        case Place::Damaged:
            break;
        }
    }
    place_ = place;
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
