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

struct Prefixes {
    std::string sending = Prefix(mail::Info_Sending);
    std::string progress = Prefix(mail::Info_AttachmentProgress);
};

const Prefixes& ThePrefixes()
{
    static const Prefixes prefixes;
    return prefixes;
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

char* WriteSending(char* at, const Prefixes& prefixes, const char* line, std::size_t length)
{
    at = CopyShort(at, prefixes.sending.data(), prefixes.sending.size());
    at = CopyShort(at, line, length);
    std::memcpy(at, kLineEnd.data(), kLineEnd.size());
    return at + kLineEnd.size();
}

char* WriteProgress(char* at, const Prefixes& prefixes, std::int64_t progress)
{
    at = CopyShort(at, prefixes.progress.data(), prefixes.progress.size());
    at = std::to_chars(at, at + kMostDigits, progress).ptr;
    *at++ = '\n';
    return at;
}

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
    if (!ShownAsItIs(std::string_view(run.text, run.lines * run.lineLength))) {
        // Not an encoder's line: each text takes its escapes.
        mail::ForEachLineEvent(run, [&at](mail::SendMailInfo info, const std::string& text) {
            at = WriteEventLine(at, kKind, info, mail::InfoName(info), text);
        });
        return at;
    }
    const Prefixes& prefixes = ThePrefixes();
    const char* line = run.text;
    std::int64_t progress = run.progress;
    std::size_t i = 0;
    if (run.fromProgress) {
        at = WriteProgress(at, prefixes, progress);
        line += run.lineLength;
        progress += run.bytesPerLine;
        ++i;
    }
    // Every line but the last is followed by its progress.
    for (; i + 1 < run.lines; ++i, line += run.lineLength, progress += run.bytesPerLine) {
        at = WriteSending(at, prefixes, line, run.lineLength);
        at = WriteProgress(at, prefixes, progress);
    }
    if (i < run.lines) {
        at = WriteSending(at, prefixes, line, run.lineLength);
        if (!run.toSending)
            at = WriteProgress(at, prefixes, progress);
    }
    return at;
}

} // namespace tools::mailsend
