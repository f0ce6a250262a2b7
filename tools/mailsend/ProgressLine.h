#pragma once

#include "mail/Inetmail/MailCodes.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// The progress of a send on a terminal: one line, rewritten in place, for the message text and
// then for each attachment, taken from the sender's progress events. It is redrawn a few times
// a second at most, however many events come.
namespace tools::mailsend {

class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;

    explicit ProgressLine(std::FILE* terminal, Clock::duration interval = std::chrono::milliseconds(250));

    // Takes one of the sender's events; those that are no progress change nothing.
    void Take(mail::SendMailInfo info, const std::string& text, Clock::time_point now);
    // Draws the last progress if it has not been shown, and ends the line, so that what is
    // written next stands on a line of its own. Nothing when no progress was ever taken.
    void End(Clock::time_point now);

private:
    void Draw(Clock::time_point now);

    std::FILE* terminal_;
    Clock::duration interval_;
    std::string part_;
    std::int64_t size_ = -1;
    std::int64_t done_ = 0;
    Clock::time_point started_;
    Clock::time_point drawn_;
    bool drawing_ = false;
    bool changed_ = false;
};

// The text of the line: the part, its percentage, its bytes, and once some time has passed the
// rate and the time left; `size` below zero when it is not known yet.
std::string ProgressText(std::string_view part, std::int64_t done, std::int64_t size, double seconds);

} // namespace tools::mailsend
