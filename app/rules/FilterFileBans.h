#pragma once

#include "app/rules/FoundBan.h"
#include "app/rules/ThunderbirdFilter.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace gorvane::rules {

// Finds the filters "Ban On <address>" that Gorvane wrote in a Thunderbird filter file, as its
// bytes go by a piece at a time: the five lines of ThunderbirdBanFilter for the address that
// the name gives, byte for byte, with the line end of the name's line, starting a line where
// Thunderbird begins an attribute. Only filters that Thunderbird reads are found: none in a
// value that goes on after a backslash, none after the place where it stops reading a damaged
// file. A line longer than any such filter's is never held, so the memory stays the same
// whatever the file's size.
class FilterFileBans {
public:
    void Read(std::string_view piece);
    // The filters found so far, in the file's order; a last line without a line end ends none.
    const std::vector<FoundBan>& Found() const { return found_; }

    // Far longer than any line of a filter for an address that Gorvane's box holds.
    static constexpr std::size_t kMostLineBytes = 64 * 1024;

private:
    struct Line {
        std::int64_t start = 0;
        std::string bytes;
        bool atAttribute = false; // Thunderbird begins an attribute where the line starts
    };
    void Take(std::string_view bytes);
    void EndLine();

    FilterFileEnd reader_; // where Thunderbird's reader stands
    std::int64_t offset_ = 0;
    bool inLine_ = false;
    // The line's bytes are not kept: it is too long, or it begins no filter and none is held
    // that it could go on.
    bool dropped_ = false;
    Line line_;
    std::deque<Line> held_; // the lines from a filter's name on, up to a whole filter's
    std::vector<FoundBan> found_;
};

// The filters that FilterFileBans finds in a whole file's content.
std::vector<FoundBan> ThunderbirdBansIn(std::string_view content);

// Whether a filter found is one for `address` (UTF-8): Thunderbird compares without regard to
// case.
bool SameThunderbirdBan(std::string_view found, std::string_view address);

} // namespace gorvane::rules
