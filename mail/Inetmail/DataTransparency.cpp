#include "mail/Inetmail/DataTransparency.h"

namespace mail {

void DataTransparency::Reset()
{
    atLineStart_ = true;
    afterCR_ = false;
}

void DataTransparency::Filter(const char* bytes, std::size_t count, std::vector<char>& out)
{
    std::size_t i = 0;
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
        std::size_t end = i;
        while (end < count && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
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
