#include "tools/mailsend/ProgressLine.h"

#include "platform/ansi/Ansi.h"

#include <QCoreApplication>
#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <charconv>

namespace tools::mailsend {
namespace {

// Long names are cut so that the line fits a terminal of 80 columns and stays one line.
constexpr qsizetype kMostNameCharacters = 24;
// Less time than this gives no rate worth showing.
constexpr double kLeastSeconds = 0.2;

std::int64_t Number(const std::string& text)
{
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

QString Bytes(double bytes)
{
    static const char* const kUnits[] = {QT_TRANSLATE_NOOP("mailsend", "kB"), QT_TRANSLATE_NOOP("mailsend", "MB"),
                                         QT_TRANSLATE_NOOP("mailsend", "GB"), QT_TRANSLATE_NOOP("mailsend", "TB")};
    if (bytes < 1000)
        return QCoreApplication::translate("mailsend", "%1 B").arg(static_cast<std::int64_t>(bytes));
    int unit = 0;
    bytes /= 1000;
    while (bytes >= 999.95 && unit + 1 < 4) {
        bytes /= 1000;
        ++unit;
    }
    return QString::number(bytes, 'f', 1) + " " + QCoreApplication::translate("mailsend", kUnits[unit]);
}

QString TimeLeft(double seconds)
{
    const auto whole = static_cast<std::int64_t>(seconds + 0.5);
    if (whole < 60)
        return QCoreApplication::translate("mailsend", "%1 s left").arg(whole);
    if (whole < 3600)
        return QCoreApplication::translate("mailsend", "%1 min %2 s left").arg(whole / 60).arg(whole % 60);
    return QCoreApplication::translate("mailsend", "%1 h %2 min left").arg(whole / 3600).arg(whole % 3600 / 60);
}

QString ShortName(std::string_view part)
{
    QString name = QString::fromStdString(platform::ansi::TextFromBytes(part));
    // Control characters would move the cursor out of the line.
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control)
            c = u'?';
    if (name.size() > kMostNameCharacters) {
        // Cut where a reader's character ends: half of a surrogate pair, or a letter without
        // its mark, would show as something else.
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, name);
        characters.setPosition(kMostNameCharacters - 1);
        if (!characters.isAtBoundary())
            characters.toPreviousBoundary();
        name = name.left(std::max<qsizetype>(characters.position(), 0)) + QChar(0x2026);
    }
    return name;
}

} // namespace

std::string ProgressText(std::string_view part, std::int64_t done, std::int64_t size, double seconds)
{
    QString text = ShortName(part) + ": ";
    if (size > 0)
        text += QString::number(done * 100 / size) + "% ";
    else if (size == 0)
        text += "100% ";
    text += size >= 0 ? QCoreApplication::translate("mailsend", "%1 of %2").arg(Bytes(double(done)), Bytes(double(size)))
                      : Bytes(double(done));
    if (seconds >= kLeastSeconds && done > 0) {
        const double rate = double(done) / seconds;
        text += ", " + Bytes(rate) + "/s";
        if (size > done)
            text += ", " + TimeLeft(double(size - done) / rate);
    }
    return text.toStdString();
}

ProgressLine::ProgressLine(std::FILE* terminal, Clock::duration interval) : terminal_(terminal), interval_(interval) {}

void ProgressLine::Take(mail::SendMailInfo info, const std::string& text, Clock::time_point now)
{
    switch (info) {
    case mail::Info_BodySize:
        part_ = QCoreApplication::translate("mailsend", "message text").toStdString();
        size_ = Number(text);
        done_ = 0;
        started_ = now;
        break;
    case mail::Info_AttachmentBegin: {
        const std::size_t slash = text.find_last_of('/');
        part_ = slash == std::string::npos ? text : text.substr(slash + 1);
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
    if (part_.empty())
        return;
    if (changed_)
        Draw(now);
    std::fputs("\n", terminal_);
    std::fflush(terminal_);
    part_.clear();
    drawing_ = false;
}

void ProgressLine::Draw(Clock::time_point now)
{
    const double seconds = std::chrono::duration<double>(now - started_).count();
    // Back to the line's start, the text, and the rest of an earlier, longer text wiped.
    const std::string line = "\r" + ProgressText(part_, done_, size_, seconds) + "\x1b[K";
    std::fwrite(line.data(), 1, line.size(), terminal_);
    std::fflush(terminal_);
    drawn_ = now;
    drawing_ = true;
    changed_ = false;
}

} // namespace tools::mailsend
