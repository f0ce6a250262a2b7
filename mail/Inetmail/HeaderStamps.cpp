#include "mail/Inetmail/HeaderStamps.h"

#include "platform/system/CivilTime.h"
#include "platform/system/Process.h"
#include "platform/system/Random.h"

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

std::string FormatDateTime(const platform::system::WallTime& time)
{
    // The time of day shown is the local one; the seconds' fraction is dropped, not rounded.
    const std::int64_t utcSeconds =
        time.utcMilliseconds / 1000 - (time.utcMilliseconds % 1000 < 0 ? 1 : 0);
    const platform::system::CivilTime local = platform::system::CivilFromSeconds(utcSeconds + time.offsetSeconds);
    const int offset = time.offsetSeconds / 60;
    const int magnitude = std::abs(offset);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d %c%02d%02d", kDays[local.weekday], local.day,
                  kMonths[local.month - 1], local.year, local.hour, local.minute, local.second,
                  offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return text;
}

std::string DateNow()
{
    return FormatDateTime(platform::system::WallClock());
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
                  static_cast<unsigned long long>(platform::system::WallClock().utcMilliseconds),
                  static_cast<unsigned long long>(platform::system::ProcessId()), ++made,
                  static_cast<unsigned long long>(platform::system::RandomNumber()));
    return "<" + std::string(left) + "@" + domain + ">";
}

} // namespace mail
