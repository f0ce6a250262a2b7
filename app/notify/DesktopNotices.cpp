#include "app/notify/DesktopNotices.h"

#include "app/notify/DesktopNoticeEntries.h"
#include "platform/loader/Loader.h"
#include "platform/seam/Replaceable.h"

#include <QCoreApplication>
#include <QString>

namespace gorvane::notify {
namespace {

namespace loader = platform::loader;

// Loaded once and kept, as its D-Bus connection is; a library that cannot be loaded is a
// desktop without notifications, and the caption alone tells.
void TellThroughLibrary(const std::string& summary, const std::string& body)
{
    static const notice_entries::Tell tell = [] {
        const loader::HMODULE module = loader::LoadLibraryA(notice_entries::kLibraryName);
        return module == 0 ? nullptr
                           : reinterpret_cast<notice_entries::Tell>(
                                 loader::GetProcAddress(module, notice_entries::kTellOrdinal));
    }();
    if (tell != nullptr)
        tell(summary.c_str(), body.c_str());
}

platform::Replaceable<void(const std::string&, const std::string&)>& CurrentTeller()
{
    static platform::Replaceable<void(const std::string&, const std::string&)> teller(TellThroughLibrary);
    return teller;
}

std::string Tr(const char* text)
{
    return QCoreApplication::translate("DesktopNotices", text).toStdString();
}

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

void TellOnDesktop(const std::string& summary, const std::string& body)
{
    CurrentTeller()(summary, body);
}

DesktopTeller SetDesktopTeller(DesktopTeller teller)
{
    return CurrentTeller().Replace(std::move(teller));
}

std::string BannedSummary()
{
    return Tr("Sender banned");
}

std::string BannedBody(const std::string& address, const std::string& client, const std::string& where)
{
    return QCoreApplication::translate("DesktopNotices", "%1 is banned in %2: the rule is in %3.")
        .arg(Q(address), Q(client), Q(where))
        .toStdString();
}

std::string NoticeSentSummary()
{
    return Tr("Notice sent");
}

std::string NoticeSentBody(const std::string& recipient, const std::string& server, std::uint16_t port)
{
    return QCoreApplication::translate("DesktopNotices", "The notice to %1 went out through %2, port %3.")
        .arg(Q(recipient), Q(server))
        .arg(port)
        .toStdString();
}

std::string NoticeFailedSummary()
{
    return Tr("Notice not sent");
}

std::string NoticeFailedBody(const std::string& recipient, const std::string& server, std::uint16_t port,
                             const std::string& why)
{
    return QCoreApplication::translate("DesktopNotices",
                                       "The notice to %1 through %2, port %3, was not sent (%4). The rule was written.")
        .arg(Q(recipient), Q(server))
        .arg(port)
        .arg(Q(why))
        .toStdString();
}

} // namespace gorvane::notify
