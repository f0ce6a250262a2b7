#include "tools/mailsend/EventPrinter.h"

#include "tools/mailsend/EventLine.h"
#include "tools/mailsend/LineEventsText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <utility>

namespace tools::mailsend {

void EventPrinter::Bytes::Grow(std::size_t count)
{
    const std::size_t grown = std::max(size + count, capacity * 2);
    auto larger = std::make_unique_for_overwrite<char[]>(grown);
    if (size > 0)
        std::memcpy(larger.get(), data.get(), size);
    data = std::move(larger);
    capacity = grown;
}

EventPrinter::EventPrinter(std::FILE* stream, std::size_t pieceSize) : stream_(stream), pieceSize_(pieceSize)
{
    filling_.Room(std::max<std::size_t>(pieceSize_, 4096));
}

EventPrinter::~EventPrinter()
{
    Flush();
}

void EventPrinter::PrintLines(const mail::EncodedLineEvents& run)
{
    if (run.events() == 0)
        return;
    const std::size_t textSize = run.lines * run.lineLength;
    const Record record{textSize, 0, kLineRun};
    const RunRecord header{run.lineLength, run.lines, run.progress, run.bytesPerLine, run.fromProgress, run.toSending};
    char* at = KeepRoom(sizeof record + sizeof header + textSize);
    std::memcpy(at, &record, sizeof record);
    std::memcpy(at + sizeof record, &header, sizeof header);
    std::memcpy(at + sizeof record + sizeof header, run.text, textSize);
}

void EventPrinter::PrintDone()
{
    Keep(kDoneLine.size(), 0, kWholeLine, kDoneLine);
}

std::uint32_t EventPrinter::FindLabel(std::string_view kind, std::string_view name)
{
    for (std::uint32_t i = 0; i < labelCount_; ++i) {
        if (labels_[i].Is(kind, name))
            return i;
    }
    if (labelCount_ == labels_.size()) {
        // Only after every record that names one has been printed may the table start again.
        Flush();
        labelCount_ = 0;
    }
    labels_[labelCount_] = Label{kind, name};
    return labelCount_++;
}

void EventPrinter::HandOver()
{
    if (!printer_.joinable()) {
        try {
            printer_ = std::thread([this] { PrintLoop(); });
        } catch (const std::system_error&) {
            // No thread to be had: the pieces are printed here, as they fill.
            if (!failed_ && !PrintPiece(filling_, lines_))
                failed_ = true;
            filling_.size = 0;
            return;
        }
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return handed_.size == 0 && !printing_; });
    std::swap(filling_, handed_);
    filling_.size = 0;
    filling_.Room(pieceSize_);
    changed_.notify_all();
}

void EventPrinter::PrintLoop()
{
    Bytes lines;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return handed_.size > 0 || stopping_; });
        if (handed_.size == 0)
            return;
        printing_ = true;
        const bool skip = failed_;
        lock.unlock();
        const bool lost = !skip && !PrintPiece(handed_, lines);
        lock.lock();
        failed_ = failed_ || lost;
        handed_.size = 0;
        printing_ = false;
        changed_.notify_all();
    }
}

bool EventPrinter::PrintPiece(const Bytes& records, Bytes& lines)
{
    lines.size = 0;
    bool written = true;
    for (std::size_t at = 0; at < records.size;) {
        // Written while the lines are still in the processor's cache.
        if (lines.size >= kWriteBytes) {
            written = written && std::fwrite(lines.data.get(), 1, lines.size, stream_) == lines.size;
            lines.size = 0;
        }
        Record record;
        std::memcpy(&record, records.data.get() + at, sizeof record);
        at += sizeof record;
        if (record.label == kLineRun) {
            RunRecord header;
            std::memcpy(&header, records.data.get() + at, sizeof header);
            const mail::EncodedLineEvents run{records.data.get() + at + sizeof header, header.lineLength, header.lines,
                                              header.progress, header.bytesPerLine, header.fromProgress,
                                              header.toSending};
            at += sizeof header + record.textSize;
            char* line = lines.Room(LineEventsRoom(run));
            lines.size = static_cast<std::size_t>(WriteLineEvents(line, run) - lines.data.get());
            continue;
        }
        const std::string_view text(records.data.get() + at, record.textSize);
        at += record.textSize;
        if (record.label == kWholeLine) {
            std::memcpy(lines.Room(text.size()), text.data(), text.size());
            lines.size += text.size();
            continue;
        }
        const auto& [kind, name] = labels_[record.label];
        char* line = lines.Room(EventLineRoom(kind, name, text.size()));
        lines.size = static_cast<std::size_t>(WriteEventLine(line, kind, record.code, name, text) - lines.data.get());
    }
    return written && std::fwrite(lines.data.get(), 1, lines.size, stream_) == lines.size;
}

bool EventPrinter::Flush()
{
    if (printer_.joinable()) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return handed_.size == 0 && !printing_; });
            stopping_ = true;
        }
        changed_.notify_all();
        printer_.join();
        stopping_ = false;
    }
    // The printing thread has ended: what is left is this thread's alone.
    if (filling_.size > 0 && !failed_ && !PrintPiece(filling_, lines_))
        failed_ = true;
    filling_.size = 0;
    if (std::fflush(stream_) != 0)
        failed_ = true;
    return !failed_;
}

} // namespace tools::mailsend
