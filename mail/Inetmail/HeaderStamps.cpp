#include "mail/Inetmail/HeaderStamps.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace mail {
namespace {

constexpr std::array<const char*, 7> kDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsAtomText(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

} // namespace

bool IsDotAtom(std::string_view text)
{
    if (text.empty() || text.front() == '.' || text.back() == '.')
        return false;
    char previous = 0;
    for (const char c : text) {
        if (c == '.' ? previous == '.' : !IsAtomText(c))
            return false;
        previous = c;
    }
    return true;
}

std::string FormatDateTime(const QDateTime& time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    const int offset = time.offsetFromUtc() / 60;
    const int magnitude = std::abs(offset);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d %c%02d%02d", kDays[date.dayOfWeek() - 1],
                  date.day(), kMonths[date.month() - 1], date.year(), clock.hour(), clock.minute(), clock.second(),
                  offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return text;
}

std::string DateNow()
{
    return FormatDateTime(QDateTime::currentDateTime());
}

std::string MailboxDomain(std::string_view mailbox)
{
    const std::size_t at = mailbox.rfind('@');
    if (at == std::string_view::npos)
        return {};
    const std::string_view domain = mailbox.substr(at + 1);
    return IsDotAtom(domain) ? std::string(domain) : std::string();
}

std::string MakeMessageId(const std::string& domain)
{
    static std::atomic<unsigned> made{0};
    char left[96];
    std::snprintf(left, sizeof left, "%llx.%llx.%x.%016llx",
                  static_cast<unsigned long long>(QDateTime::currentMSecsSinceEpoch()),
                  static_cast<unsigned long long>(QCoreApplication::applicationPid()), ++made,
                  static_cast<unsigned long long>(QRandomGenerator::system()->generate64()));
    return "<" + std::string(left) + "@" + domain + ">";
}

} // namespace mail
