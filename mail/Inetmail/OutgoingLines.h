#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

namespace mail {

// Copies a line's text to `out` and tells whether it holds a CR or a LF.
bool CopyLine(const char* text, std::size_t count, char* out);

// Lines of the message data in their wire form, gathered for the socket in one piece: each
// line's CR and LF become spaces, a "." goes in front where asked, a CR LF ends it. The
// buffer never grows; a full one must be handed over before the next line.
class OutgoingLines {
public:
    // The longest line that Append takes, without its CR LF: what SendLine sends at most.
    static constexpr std::size_t kMostLine = 253;

    explicit OutgoingLines(std::size_t capacity);

    // `oneLine`: the text is known to hold no CR or LF.
    void Append(const char* text, std::size_t count, bool dotFirst, bool oneLine = false);
    // No room for another line of the longest kind.
    bool Full() const { return size_ + kMostLine + 3 > capacity_; }
    bool empty() const { return size_ == 0; }
    const char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    void clear() { size_ = held_ = 0; }
    void swap(OutgoingLines& other) noexcept;
    // Leaves the lines from byte `from` on out of data() until Release, which brings them back
    // unless the lines were cleared in between; nothing may be appended meanwhile. False when
    // there are no such lines.
    bool Hold(std::size_t from)
    {
        if (from >= size_)
            return false;
        held_ = size_;
        size_ = from;
        return true;
    }
    void Release()
    {
        size_ = std::max(size_, held_);
        held_ = 0;
    }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t capacity_;
    std::size_t size_ = 0;
    std::size_t held_ = 0;
};

} // namespace mail
