#pragma once

#include "mail/Inetmail/LineEvents.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

namespace tools::mailsend {

// Prints the sender's events as their lines (EventLine.h) on a stream. A send can raise millions
// of events, so the handler only keeps each one in a piece of records; a thread of its own makes
// the lines of a full piece and writes them while the next piece fills, and neither the making
// nor the writing holds up the send. The first piece that fills starts the thread.
class EventPrinter {
public:
    explicit EventPrinter(std::FILE* stream, std::size_t pieceSize = 1024 * 1024);
    ~EventPrinter();
    EventPrinter(const EventPrinter&) = delete;
    EventPrinter& operator=(const EventPrinter&) = delete;

    // `kind` and `name` are kept as they are given: they must last as long as the printer, as
    // literals and the mail codes' names do. The text is copied.
    void Print(std::string_view kind, int code, std::string_view name, std::string_view text)
    {
        Keep(text.size(), code, LabelOf(kind, name), text);
    }
    // The events of a run of an attachment's lines, kept as one record with the lines' text.
    void PrintLines(const mail::EncodedLineEvents& run);
    void PrintDone();
    // Prints everything kept and flushes the stream; false when any writing failed.
    bool Flush();

private:
    // Bytes that grow as needed and are never cleared to zero.
    struct Bytes {
        std::unique_ptr<char[]> data;
        std::size_t capacity = 0;
        std::size_t size = 0;
        char* Room(std::size_t count)
        {
            if (size + count > capacity)
                Grow(count);
            return data.get() + size;
        }
        void Grow(std::size_t count);
    };

    // One kept event; its text follows it.
    struct Record {
        std::uint64_t textSize;
        std::int32_t code;
        // Into labels_; kWholeLine for a text that is a whole line, printed as it stands;
        // kLineRun for a run of line events, whose RunRecord comes before the lines' text.
        std::uint32_t label;
    };
    struct RunRecord {
        std::uint64_t lineLength;
        std::uint64_t lines;
        std::int64_t progress;
        std::int64_t bytesPerLine;
        bool fromProgress;
        bool toSending;
    };
    // An event's kind and name, which records refer to by their place in labels_.
    struct Label {
        std::string_view kind;
        std::string_view name;
        bool Is(std::string_view otherKind, std::string_view otherName) const
        {
            return kind.data() == otherKind.data() && kind.size() == otherKind.size() &&
                   name.data() == otherName.data() && name.size() == otherName.size();
        }
    };
    static constexpr std::uint32_t kWholeLine = UINT32_MAX;
    static constexpr std::uint32_t kLineRun = UINT32_MAX - 1;
    // The lines of a piece are written in parts of about this size.
    static constexpr std::size_t kWriteBytes = 128 * 1024;

    // Millions of events pass here, with a handful of names: each name's place is remembered
    // in a slot chosen by where the name lies.
    std::uint32_t LabelOf(std::string_view kind, std::string_view name)
    {
        std::uint32_t& slot = recent_[(reinterpret_cast<std::uintptr_t>(name.data()) >> 3) % recent_.size()];
        if (slot < labelCount_ && labels_[slot].Is(kind, name))
            return slot;
        return slot = FindLabel(kind, name);
    }
    std::uint32_t FindLabel(std::string_view kind, std::string_view name);
    // Texts are mostly a base64 line or a number: in steps of sixteen and eight bytes, the last
    // step overlapping the one before, they are copied without the call of a general copy.
    static void CopyText(char* out, const char* in, std::size_t count)
    {
        if (count >= 16 && count <= 256) {
            for (std::size_t i = 0; i + 16 < count; i += 16)
                std::memcpy(out + i, in + i, 16);
            std::memcpy(out + count - 16, in + count - 16, 16);
        } else if (count >= 8 && count < 16) {
            std::memcpy(out, in, 8);
            std::memcpy(out + count - 8, in + count - 8, 8);
        } else if (count > 0) {
            std::memcpy(out, in, count);
        }
    }
    void Keep(std::uint64_t textSize, std::int32_t code, std::uint32_t label, std::string_view text)
    {
        const Record record{textSize, code, label};
        char* at = KeepRoom(sizeof record + text.size());
        std::memcpy(at, &record, sizeof record);
        CopyText(at + sizeof record, text.data(), text.size());
    }
    // Room for a record of `size` bytes at the end of the filling piece.
    char* KeepRoom(std::size_t size)
    {
        // A piece is handed over before it would overflow, so that it grows only for an event
        // larger than a piece.
        if (filling_.size + size > pieceSize_ && filling_.size > 0)
            HandOver();
        char* at = filling_.Room(size);
        filling_.size += size;
        return at;
    }
    void HandOver();
    void PrintLoop();
    // Makes the lines of a piece of records and writes them; false when the writing failed.
    bool PrintPiece(const Bytes& records, Bytes& lines);

    std::FILE* stream_;
    std::size_t pieceSize_;
    Bytes filling_;
    Bytes lines_;
    // Filled by the sending thread only, read by the printing one only for records handed
    // over after the label was added.
    std::array<Label, 256> labels_;
    std::uint32_t labelCount_ = 0;
    std::array<std::uint32_t, 64> recent_{};
    // Shared with the printing thread: a piece handed to it, waiting or being printed.
    std::mutex mutex_;
    std::condition_variable changed_;
    Bytes handed_;
    bool printing_ = false;
    bool stopping_ = false;
    // After a failed write (a closed pipe, a full disk) the rest is dropped rather than kept
    // growing.
    bool failed_ = false;
    std::thread printer_;
};

} // namespace tools::mailsend
