#pragma once

#include <cstdint>
#include <functional>
#include <string>

// What the program tells on the desktop once something is done: a notification through the
// desktop's notification service (org.freedesktop.Notifications). Qt's D-Bus module lives in a
// library of its own, loaded at the first notification, so that the program's start maps none of
// it. Without a session bus or a service on it nothing is shown, and the call never waits.
namespace gorvane::notify {

// Texts in UTF-8, in the user's language.
void TellOnDesktop(const std::string& summary, const std::string& body);

// Tests put a recorder in place; an empty one puts the real teller back. Returns the one replaced.
using DesktopTeller = std::function<void(const std::string& summary, const std::string& body)>;
DesktopTeller SetDesktopTeller(DesktopTeller teller);

// What the notifications say.
std::string BannedSummary();
std::string BannedBody(const std::string& address, const std::string& client, const std::string& where);
std::string NoticeSentSummary();
std::string NoticeSentBody(const std::string& recipient, const std::string& server, std::uint16_t port);
std::string NoticeFailedSummary();
std::string NoticeFailedBody(const std::string& recipient, const std::string& server, std::uint16_t port,
                             const std::string& why);

} // namespace gorvane::notify
