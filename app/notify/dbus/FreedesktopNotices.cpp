// Notifications through the desktop's notification service (org.freedesktop.Notifications) on
// the session bus, with Qt's D-Bus module, in a library of its own that the program loads at
// its first notification. Its one entry point, offered by ordinal, sends one.
#include "app/notify/DesktopNoticeEntries.h"
#include "platform/loader/OrdinalExport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace gorvane::notify {
namespace {

// The call is not waited for: a service that is slow, absent or hung costs nothing, and its
// answer (the notification's number, or an error) is dropped when it comes.
void Tell(const char* summary, const char* body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                       QStringLiteral("/org/freedesktop/Notifications"),
                                       QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("gorvane"));
    call << QStringLiteral("Gorvane") << 0u << QStringLiteral("gorvane") << QString::fromUtf8(summary)
         << QString::fromUtf8(body) << QStringList() << hints << -1;
    bus.asyncCall(call);
}

// Fails to build when the entry's type and the callers' drift apart.
constexpr notice_entries::Tell kTell = &Tell;

} // namespace
} // namespace gorvane::notify

extern "C" __attribute__((visibility("default"))) void* GORVANE_ORDINAL_EXPORT(unsigned ordinal)
{
    switch (ordinal) {
    case gorvane::notify::notice_entries::kTellOrdinal:
        return reinterpret_cast<void*>(gorvane::notify::kTell);
    default:
        return nullptr;
    }
}
