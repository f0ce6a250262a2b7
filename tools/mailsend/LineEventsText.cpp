#include "tools/mailsend/LineEventsText.h"

#include "tools/mailsend/EventLine.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace tools::mailsend {
namespace {

constexpr std::string_view kKind = "info";
// Its sign and every digit of the largest count.
constexpr std::size_t kMostDigits = std::numeric_limits<std::int64_t>::digits10 + 2;
constexpr std::size_t kSlack = 16;
// How an Info_Sending line with a text of a line and its CR LF ends.
constexpr std::string_view kLineEnd = "\\r\\n\n";

// What an event line holds before its text, as WriteEventLine writes it.
std::string Prefix(mail::SendMailInfo info)
{
    std::string line;
    AppendEventLine(line, kKind, info, mail::InfoName(info), "");
    line.pop_back();
    return line;
}

// Copies in sixteen-byte steps, the last one overlapping the one before, for the short texts of
// a line; `out` may be written up to sixteen bytes past `count`.
char* CopyShort(char* out, const char* in, std::size_t count)
{
    if (count < 16) {
        std::memcpy(out, in, count);
        return out + count;
    }
    std::size_t i = 0;
    for (; i + 16 < count; i += 16)
        std::memcpy(out + i, in + i, 16);
    std::memcpy(out + count - 16, in + count - 16, 16);
    return out + count;
}

// The decimal text of a progress count that grows by a line's bytes, as mail::RunningDecimal
// keeps it, but in a buffer from which a fixed sixteen bytes can always be copied: no call of a
// general copy for a text of a few digits.
class ProgressDigits {
public:
    // Writes the value's digits at `out`, which may be written sixteen bytes past them.
    char* Write(char* out, std::int64_t value)
    {
        if (value_ < 0 || value < value_ || value - value_ > kLargestStep)
            WriteWhole(value);
        else
            Step(value);
        value_ = value;
        if (count_ <= 16)
            std::memcpy(out, buffer_ + kEnd - count_, 16);
        else
            std::memcpy(out, buffer_ + kEnd - count_, 32);
        return out + count_;
    }

private:
    static constexpr std::int64_t kLargestStep = 1000000;
    // The digits end here; thirty-two bytes from their first always lie inside the buffer.
    static constexpr std::size_t kEnd = 32;

    // The step is added at the last digit; what does not fit a digit carries on to the next.
    void Step(std::int64_t value)
    {
        auto carry = static_cast<std::uint32_t>(value - value_);
        for (std::size_t place = 1; carry != 0; ++place) {
            if (place > count_) {
                // A new leading digit.
                WriteWhole(value);
                return;
            }
            char& digit = buffer_[kEnd - place];
            const std::uint32_t sum = static_cast<std::uint32_t>(digit - '0') + carry;
            digit = static_cast<char>('0' + sum % 10);
            carry = sum / 10;
        }
    }
    [[gnu::noinline]] void WriteWhole(std::int64_t value)
    {
        char text[kMostDigits];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        count_ = static_cast<std::size_t>(end - text);
        std::memcpy(buffer_ + kEnd - count_, text, count_);
    }

    char buffer_[kEnd + 32] = {};
    std::size_t count_ = 0;
    std::int64_t value_ = -1;
};

// Writes the run's lines on the assumption that no text needs an escape, which an encoder's
// lines never do; nullptr when one does.
class PlainRunWriter {
public:
    char* Write(char* at, const mail::EncodedLineEvents& run)
    {
        const char* line = run.text;
        std::int64_t progress = run.progress;
        for (std::size_t i = 0; i < run.lines; ++i, line += run.lineLength, progress += run.bytesPerLine) {
            if (i > 0 || !run.fromProgress) {
                at = CopyShort(at, sending_.data(), sending_.size());
                if (CopyPlainRun(line, run.lineLength, at) != run.lineLength)
                    return nullptr;
                at += run.lineLength;
                std::memcpy(at, kLineEnd.data(), kLineEnd.size());
                at += kLineEnd.size();
            }
            if (i + 1 < run.lines || !run.toSending) {
                at = CopyShort(at, progress_.data(), progress_.size());
                at = digits_.Write(at, progress);
                *at++ = '\n';
            }
        }
        return at;
    }

private:
    const std::string sending_ = Prefix(mail::Info_Sending);
    const std::string progress_ = Prefix(mail::Info_AttachmentProgress);
    ProgressDigits digits_;
};

} // namespace

std::size_t LineEventsRoom(const mail::EncodedLineEvents& run)
{
    // Room for each event as WriteEventLine would have it, which also covers the plain form.
    const std::size_t perLine =
        EventLineRoom(kKind, mail::InfoName(mail::Info_Sending), run.lineLength + 2) +
        EventLineRoom(kKind, mail::InfoName(mail::Info_AttachmentProgress), kMostDigits);
    return run.lines * perLine + kSlack;
}

char* WriteLineEvents(char* at, const mail::EncodedLineEvents& run)
{
    if (run.events() == 0)
        return at;
    // One writer for each thread that prints, which is the printer's own.
    thread_local PlainRunWriter plain;
    if (char* end = plain.Write(at, run))
        return end;
    // Not an encoder's lines: the run again, each text with its escapes.
    mail::ForEachLineEvent(run, [&at](mail::SendMailInfo info, const std::string& text) {
        at = WriteEventLine(at, kKind, info, mail::InfoName(info), text);
    });
    return at;
}

} // namespace tools::mailsend
