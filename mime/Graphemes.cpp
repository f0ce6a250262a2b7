#include "mime/Graphemes.h"

#include "mime/Charset.h"
#include "platform/ansi/Utf8.h"

#include <algorithm>
#include <iterator>

namespace mime {
namespace {

constexpr char32_t kZeroWidthJoiner = 0x200D;

struct Range {
    char32_t first;
    char32_t last;
};

// Combining marks of the scripts in common use, the zero-width non-joiner and joiner,
// variation selectors, the emoji skin tones and the tag characters: what attaches to the
// character before it. Sorted.
constexpr Range kAttaching[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0711, 0x0711},
    {0x0730, 0x074A}, {0x0900, 0x0903}, {0x093A, 0x094F}, {0x0951, 0x0957}, {0x0962, 0x0963},
    {0x0981, 0x0983}, {0x09BC, 0x09D7}, {0x0A01, 0x0A03}, {0x0A3C, 0x0A51}, {0x0B01, 0x0B03},
    {0x0BBE, 0x0BCD}, {0x0C00, 0x0C04}, {0x0C3E, 0x0C56}, {0x0D00, 0x0D03}, {0x0D3B, 0x0D4D},
    {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x0EB1, 0x0EB1}, {0x0EB4, 0x0EBC},
    {0x0EC8, 0x0ECD}, {0x0F71, 0x0F84}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200C, 0x200D},
    {0x20D0, 0x20FF}, {0x302A, 0x302F}, {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
    {0x1F3FB, 0x1F3FF}, {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
};

bool Attaches(char32_t code)
{
    const auto* after = std::upper_bound(std::begin(kAttaching), std::end(kAttaching), code,
                                         [](char32_t c, const Range& range) { return c < range.first; });
    return after != std::begin(kAttaching) && code <= std::prev(after)->last;
}

bool IsRegionalIndicator(char32_t code)
{
    return code >= 0x1F1E6 && code <= 0x1F1FF;
}

// What a joiner joins: anything but white space and control characters.
bool Joinable(char32_t code)
{
    return code > 0x20 && (code < 0x7F || code > 0x9F);
}

} // namespace

std::size_t ClusterLength(std::string_view text, std::size_t at, std::string_view charset)
{
    std::size_t end = at + CharacterLength(text, at, charset);
    if (charset != "utf-8")
        return end - at;
    auto codeAt = [&](std::size_t where, std::size_t& length) {
        length = platform::ansi::Utf8SequenceLength(text, where);
        return platform::ansi::DecodeUtf8(text, where, length);
    };
    std::size_t length = 0;
    char32_t previous = codeAt(at, length);
    bool flagHalf = IsRegionalIndicator(previous);
    while (end < text.size()) {
        const char32_t next = codeAt(end, length);
        const bool joined = previous == kZeroWidthJoiner && Joinable(next);
        const bool flag = flagHalf && IsRegionalIndicator(next);
        if (!Attaches(next) && !joined && !flag)
            break;
        flagHalf = false;
        previous = next;
        end += length;
    }
    return end - at;
}

} // namespace mime
