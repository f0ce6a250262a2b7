#pragma once

#include <cstddef>
#include <vector>

namespace mail {

// What the message data becomes on the wire between DATA and its terminating ".": every CR
// or LF that is not one half of a CR LF pair becomes CR LF, and a "." at the start of a line
// is doubled (RFC 5321, section 4.5.2). The filter remembers where the last call ended, so a
// pair or a line split between two calls is still seen whole.
class DataTransparency {
public:
    // The start of the message data, which is the start of a line.
    void Reset();
    // Appends the wire form of `count` bytes to `out`.
    void Filter(const char* bytes, std::size_t count, std::vector<char>& out);
    // The same for one whole line that ends with its only CR or LF, a CR LF: the line goes out
    // as it is, with a "." in front when this answers true.
    bool PassLine(const char* line, std::size_t count)
    {
        const bool doubled = atLineStart_ && count > 0 && line[0] == '.';
        atLineStart_ = true;
        afterCR_ = false;
        return doubled;
    }
    // True when what was sent so far ends with a line end (or nothing was sent yet).
    bool AtLineStart() const { return atLineStart_; }

private:
    bool atLineStart_ = true;
    // The last byte was a CR, already sent as CR LF: a LF that follows completes that pair.
    bool afterCR_ = false;
};

} // namespace mail
