/*
 * Turns a sender's progress events into one terminal line that is rewritten in place. The event
 * that opens the message text or an attachment resets name, count and start time; later events
 * only move the size or the count. Events arriving faster than the interval update the state
 * without drawing, and a flag remembers that something is still unshown until a later draw or the
 * end of the line. The wording is built by free functions from plain numbers, so the class holds
 * only state and timing. The caller passes in the current time with each call.
 */
#include "tools/mailsend/ProgressLine.h"

#include "mime/Graphemes.h"
#include "platform/ansi/Ansi.h"
#include "platform/ansi/Utf8.h"
#include "platform/translation/Translatable.h"
#include "platform/translation/Translate.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace tools::mailsend {
namespace {

using platform::translation::Substitute;
using platform::translation::Translate;

// Long names are cut so that the line fits a terminal of 80 columns and stays one line;
// counted in UTF-16 units, as a terminal's width is near enough.
constexpr std::size_t kMostNameUnits = 24;
// Less time than this gives no rate worth showing.
constexpr double kLeastSeconds = 0.2;

// Text that doesn't start with a number, or a number too large for 64 bits, gives 0, because
// from_chars then leaves the value untouched.
std::int64_t Number(const std::string& text)
{
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string Whole(std::int64_t value)
{
    return std::to_string(value);
}

// Units are steps of 1000, with one decimal from kB up: 999 gives "999 B", 1000 gives "1.0 kB".
std::string Bytes(double bytes)
{
    static const char* const kUnits[] = {QT_TRANSLATE_NOOP("mailsend", "kB"), QT_TRANSLATE_NOOP("mailsend", "MB"),
                                         QT_TRANSLATE_NOOP("mailsend", "GB"), QT_TRANSLATE_NOOP("mailsend", "TB")};
    if (bytes < 1000)
        return Substitute(Translate("mailsend", "%1 B"), {Whole(static_cast<std::int64_t>(bytes))});
    int unit = 0;
    bytes /= 1000;
    // The limit is 999.95, not 1000, because "%.1f" would round anything from there up to
    // "1000.0": 999,960 bytes become "1.0 MB". The last unit takes whatever is left, however
    // large.
    while (bytes >= 999.95 && unit + 1 < 4) {
        bytes /= 1000;
        ++unit;
    }
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", bytes);
    return std::string(number) + " " + Translate("mailsend", kUnits[unit]);
}

std::string TimeLeft(double seconds)
{
    // Rounded before the unit is chosen, so that 59.6 seconds read "1 min 0 s left" and never "60
    // s left".
    const auto whole = static_cast<std::int64_t>(seconds + 0.5);
    if (whole < 60)
        return Substitute(Translate("mailsend", "%1 s left"), {Whole(whole)});
    if (whole < 3600)
        return Substitute(Translate("mailsend", "%1 min %2 s left"), {Whole(whole / 60), Whole(whole % 60)});
    return Substitute(Translate("mailsend", "%1 h %2 min left"), {Whole(whole / 3600), Whole(whole % 3600 / 60)});
}

std::size_t Utf16Units(std::string_view utf8)
{
    std::size_t units = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t length = std::max<std::size_t>(platform::ansi::Utf8SequenceLength(utf8, at), 1);
        // A four-byte sequence encodes a character beyond U+FFFF, which takes a surrogate pair in
        // UTF-16.
        units += length == 4 ? 2 : 1;
        at += length;
    }
    return units;
}

std::string ShortName(std::string_view part)
{
    const std::string text = platform::ansi::TextFromBytes(part);
    // Control characters would move the cursor out of the line.
    std::string name;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = std::max<std::size_t>(platform::ansi::Utf8SequenceLength(text, at), 1);
        const char32_t code = platform::ansi::DecodeUtf8(text, at, length);
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
            name += '?';
        else
            name.append(text, at, length);
        at += length;
    }
    if (Utf16Units(name) <= kMostNameUnits)
        return name;
    // Cut where a reader's character ends: half of an emoji, or a letter without its mark,
    // would show as something else.
    std::size_t kept = 0;
    std::size_t units = 0;
    while (kept < name.size()) {
        const std::size_t cluster = mime::ClusterLength(name, kept, "utf-8");
        const std::size_t clusterUnits = Utf16Units(std::string_view(name).substr(kept, cluster));
        // One unit is kept free for the ellipsis: a name of 30 plain letters is shown as 23
        // letters and the ellipsis, 24 units in all.
        if (units + clusterUnits > kMostNameUnits - 1)
            break;
        units += clusterUnits;
        kept += cluster;
    }
    return name.substr(0, kept) + "\xE2\x80\xA6";
}

} // namespace

// With 500,000 of 2,000,000 bytes done after 2 seconds, the name is followed by "25% 500.0 kB of
// 2.0 MB, 250.0 kB/s, 6 s left".
std::string ProgressText(std::string_view part, std::int64_t done, std::int64_t size, double seconds)
{
    std::string text = ShortName(part) + ": ";
    // The division rounds down, so 999 of 1000 is still 99%. An empty part counts as complete,
    // which also keeps zero out of the divisor, and an unknown size shows no percentage.
    if (size > 0)
        text += Whole(done * 100 / size) + "% ";
    else if (size == 0)
        text += "100% ";
    text += size >= 0 ? Substitute(Translate("mailsend", "%1 of %2"), {Bytes(double(done)), Bytes(double(size))})
                      : Bytes(double(done));
    // Requiring some bytes done keeps the rate above zero, as the time left is divided by it.
    if (seconds >= kLeastSeconds && done > 0) {
        const double rate = double(done) / seconds;
        text += ", " + Bytes(rate) + "/s";
        if (size > done)
            text += ", " + TimeLeft(double(size - done) / rate);
    }
    return text;
}

ProgressLine::ProgressLine(std::FILE* terminal, Clock::duration interval) : terminal_(terminal), interval_(interval) {}

void ProgressLine::Take(mail::SendMailInfo info, const std::string& text, Clock::time_point now)
{
    switch (info) {
    case mail::Info_BodySize:
        part_ = Translate("mailsend", "message text");
        size_ = Number(text);
        done_ = 0;
        started_ = now;
        break;
    case mail::Info_AttachmentBegin: {
        const std::size_t slash = text.find_last_of('/');
        part_ = slash == std::string::npos ? text : text.substr(slash + 1);
        // Marks the size as unknown until the size event arrives, so that the size of the part
        // before isn't used for this one.
        size_ = -1;
        done_ = 0;
        started_ = now;
        break;
    }
    case mail::Info_AttachmentSize:
        size_ = Number(text);
        break;
    case mail::Info_BodyProgress:
    case mail::Info_AttachmentProgress:
        done_ = Number(text);
        break;
    // Other events leave before the changed flag is set, so they can't cause a redraw.
    default:
        return;
    }
    changed_ = true;
    // A new attachment's size comes next: there is nothing worth showing before it.
    if (info != mail::Info_AttachmentBegin && (!drawing_ || now - drawn_ >= interval_))
        Draw(now);
}

void ProgressLine::End(Clock::time_point now)
{
    // An empty name means no line is open, so calling this twice in a row ends the line only once.
    if (part_.empty())
        return;
    if (changed_)
        Draw(now);
    std::fputs("\n", terminal_);
    std::fflush(terminal_);
    part_.clear();
    // Lets the next progress event draw at once instead of waiting out the interval.
    drawing_ = false;
}

void ProgressLine::Draw(Clock::time_point now)
{
    const double seconds = std::chrono::duration<double>(now - started_).count();
    // Back to the line's start, the text, and the rest of an earlier, longer text wiped.
    const std::string line = "\r" + ProgressText(part_, done_, size_, seconds) + "\x1b[K";
    std::fwrite(line.data(), 1, line.size(), terminal_);
    // The text has no newline, so a buffered stream could hold it back without the flush.
    std::fflush(terminal_);
    drawn_ = now;
    drawing_ = true;
    changed_ = false;
}

} // namespace tools::mailsend
