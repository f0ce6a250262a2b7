// The runs of an attachment's line events: kept while the lines are gathered, and raised before
// anything else can happen, so that a handler of runs hears the events in the order that a
// handler of single events does.
#include "mail/Inetmail/LineEvents.h"

#include "mail/Inetmail/SendMail.h"

namespace mail {

void ForEachLineEvent(const EncodedLineEvents& run, const std::function<void(SendMailInfo, const std::string&)>& event)
{
    std::int64_t progress = run.progress;
    for (std::size_t i = 0; i < run.lines; ++i, progress += run.bytesPerLine) {
        if (i > 0 || !run.fromProgress)
            event(Info_Sending, std::string(run.text + i * run.lineLength, run.lineLength) + "\r\n");
        if (i + 1 < run.lines || !run.toSending)
            event(Info_AttachmentProgress, std::to_string(progress));
    }
}

void SendMail::KeepLineSending(const char* line, std::size_t length, std::int64_t progress, std::int64_t bytesPerLine)
{
    EncodedLineEvents& run = PendingLines;
    if (run.lines == 0) {
        run = EncodedLineEvents{line, length, 1, progress, bytesPerLine, false, true};
        PendingLinesMark = Batch.size();
    } else {
        ++run.lines;
        run.toSending = true;
    }
}

void SendMail::KeepLineProgress(const char* line, std::size_t length, std::int64_t progress, std::int64_t bytesPerLine)
{
    EncodedLineEvents& run = PendingLines;
    if (run.lines == 0) {
        // The line's Info_Sending went out in the run before, or through OnMailInfo: the line
        // is in the batch already, and a cancel from this run does not take it back.
        run = EncodedLineEvents{line, length, 1, progress, bytesPerLine, true, false};
        PendingLinesMark = Batch.size();
    } else {
        run.toSending = false;
    }
}

void SendMail::RaiseKeptLines()
{
    const EncodedLineEvents run = PendingLines;
    PendingLines.lines = 0;
    if (!OnMailInfoLines)
        return;
    // The run's lines are gathered already, but held back while its handler runs: a cancel
    // there sends none of them, as a cancel from a line's own Info_Sending sends none of it.
    const bool held = Batch.Hold(PendingLinesMark);
    {
        const InHandler running = Session.HandlerRunning();
        OnMailInfoLines(this, run);
    }
    if (held && !Stopped())
        Batch.Release();
}

} // namespace mail
