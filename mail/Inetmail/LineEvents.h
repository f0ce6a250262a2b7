#pragma once

#include "mail/Inetmail/MailCodes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace mail {

// The events of a run of an attachment's encoded lines, raised at once through
// SendMail::OnMailInfoLines in place of one OnMailInfo each, since a large attachment has
// millions. Line by line they are, for each line, Info_Sending with its text and CR LF, then
// Info_AttachmentProgress with the file bytes encoded after it. A run may begin with a line's
// progress, when the run before ended with that line's Info_Sending.
struct EncodedLineEvents {
    // The first line's text; the others follow it, `lineLength` bytes each, without line ends.
    const char* text = nullptr;
    std::size_t lineLength = 0;
    // The lines of which the run holds an event.
    std::size_t lines = 0;
    // The first line's progress; each later line adds `bytesPerLine`.
    std::int64_t progress = 0;
    std::int64_t bytesPerLine = 0;
    // The first line's Info_Sending came in the run before.
    bool fromProgress = false;
    // The last line's Info_AttachmentProgress comes in the next run.
    bool toSending = false;

    std::size_t events() const
    {
        const std::size_t halves = (fromProgress ? 1 : 0) + (toSending ? 1 : 0);
        return 2 * lines > halves ? 2 * lines - halves : 0;
    }
};

// The value of the run's last Info_AttachmentProgress event, if it holds one.
inline std::optional<std::int64_t> LastProgress(const EncodedLineEvents& run)
{
    const std::size_t last = run.toSending ? run.lines - 1 : run.lines;
    if (run.lines == 0 || last == 0)
        return std::nullopt;
    return run.progress + static_cast<std::int64_t>(last - 1) * run.bytesPerLine;
}

using TSendMailLinesEvent = std::function<void(TComponent* Sender, const EncodedLineEvents& run)>;

// Calls `event` with each of the run's events in order, with the codes and texts that
// OnMailInfo would have been given.
void ForEachLineEvent(const EncodedLineEvents& run, const std::function<void(SendMailInfo, const std::string&)>& event);

} // namespace mail
