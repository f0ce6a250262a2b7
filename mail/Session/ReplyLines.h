#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace mail {

// A line-oriented server's bytes cut into reply lines, however its reads cut them: CR LF ends a
// line, and so does a bare LF, which some servers send. What a read holds ends at its first zero
// byte. The start of a line not yet ended is kept for the next read.
class ReplyLines {
public:
    // The longest reply line taken; a longer one, or an unended rest that grows past it, is
    // refused.
    static constexpr std::size_t kMaxLine = 4096;

    // What the taker of a line wants next.
    enum class Next {
        More,     // the next line
        Stop,     // nothing more of this read
        DropRest, // nothing more of this read, and none of it is kept for the next
    };
    enum class Outcome {
        Taken,    // every whole line was taken; the rest waits
        Ended,    // the taker stopped, or the read held no text
        Overlong, // see the text handed back
    };
    using Take = std::function<Next(const std::string& line)>;

    // Cuts `bytes` on from what was kept; `overlong` receives the line, or the rest, that is too
    // long to be a reply.
    Outcome Feed(std::string_view bytes, const Take& take, std::string& overlong);
    // The start of a line not yet ended.
    const std::string& Pending() const { return pending_; }
    void Clear() { pending_.clear(); }

private:
    std::string pending_;
};

} // namespace mail
