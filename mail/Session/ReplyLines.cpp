#include "mail/Session/ReplyLines.h"

#include <algorithm>
#include <utility>

namespace mail {

ReplyLines::Outcome ReplyLines::Feed(std::string_view bytes, const Take& take, std::string& overlong)
{
    bytes = bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
    if (bytes.empty())
        return Outcome::Ended;
    std::string text = std::move(pending_);
    pending_.clear();
    text += bytes;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::size_t length = end > start && text[end - 1] == '\r' ? end - 1 - start : end - start;
        const std::string line = text.substr(start, length);
        if (line.size() > kMaxLine) {
            overlong = line;
            return Outcome::Overlong;
        }
        const Next next = take(line);
        if (next == Next::Stop)
            return Outcome::Ended;
        if (next == Next::DropRest) {
            start = text.size();
            break;
        }
    }
    pending_ = text.substr(std::min(start, text.size()));
    // A server that never ends its line must not make the client hold all it sends.
    if (pending_.size() > kMaxLine) {
        overlong = pending_;
        return Outcome::Overlong;
    }
    return Outcome::Taken;
}

} // namespace mail
