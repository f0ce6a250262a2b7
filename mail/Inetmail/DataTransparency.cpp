#include "mail/Inetmail/DataTransparency.h"

#include <cstring>

namespace mail {
namespace {

// Where `c` next stands at or after `from`, or `count` when nowhere.
std::size_t Find(const char* bytes, std::size_t from, std::size_t count, char c)
{
    const auto* found = static_cast<const char*>(std::memchr(bytes + from, c, count - from));
    return found != nullptr ? static_cast<std::size_t>(found - bytes) : count;
}

} // namespace

void DataTransparency::Reset()
{
    atLineStart_ = true;
    afterCR_ = false;
}

void DataTransparency::Filter(const char* bytes, std::size_t count, std::vector<char>& out)
{
    std::size_t i = 0;
    // The next CR is remembered, so text whose lines end in LF alone is not searched again
    // for a CR at every line.
    std::size_t nextCR = 0;
    bool crKnown = false;
    while (i < count) {
        if (afterCR_) {
            afterCR_ = false;
            if (bytes[i] == '\n') {
                ++i;
                continue;
            }
        }
        if (atLineStart_ && bytes[i] == '.')
            out.push_back('.');
        if (!crKnown || nextCR < i) {
            nextCR = Find(bytes, i, count, '\r');
            crKnown = true;
        }
        const std::size_t end = Find(bytes, i, nextCR, '\n');
        if (end > i) {
            out.insert(out.end(), bytes + i, bytes + end);
            atLineStart_ = false;
        }
        if (end == count)
            return;
        // Either half alone, or the pair, goes out as the pair.
        out.push_back('\r');
        out.push_back('\n');
        atLineStart_ = true;
        afterCR_ = bytes[end] == '\r';
        i = end + 1;
    }
}

} // namespace mail
