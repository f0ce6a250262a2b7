/*
 * Turns the list of mail clients found on the machine into a preselected client and a line of
 * explanation. Several clients are explained before several folders of one client, so at most one
 * of these notes is made. The result is a plain value that the main window applies to its client
 * box and found line.
 */
#include "app/FirstStart.h"

#include "app/ban/BanClients.h"

#include <QStringList>

namespace gorvane {
namespace {

QString ShownName(rules::BanClient client)
{
    return QString::fromLatin1(ban::NameOf(client).shown);
}

} // namespace

FirstStart FirstStart::Choose(const options::FoundClients& found)
{
    // Both members start empty. If nothing was found, `client` stays unset, which tells the caller
    // to leave its selection alone.
    FirstStart start;
    const std::vector<rules::BanClient> clients = found.Clients();
    if (clients.empty()) {
        start.note = tr("No mail client was found. Start yours once so that it makes its rules (Pegasus, Eudora or "
                        "Netscape under Wine), then choose it above and its folder in Options.");
        return start;
    }
    // Thunderbird's accounts come first in what was found.
    start.client = clients.front();
    const std::vector<options::FoundFolder> chosen = found.Of(*start.client);
    const int places = static_cast<int>(chosen.size());
    if (clients.size() > 1) {
        QStringList names;
        for (rules::BanClient client : clients) {
            const int count = static_cast<int>(found.Of(client).size());
            // Only Thunderbird shows a count, and only above one: two accounts beside another
            // client read "Thunderbird (2 accounts)" in the list.
            names << (client == rules::BanClient::Thunderbird && count > 1
                          ? tr("Thunderbird (%n accounts)", nullptr, count)
                          : ShownName(client));
        }
        // Both texts go in with one arg() call, which replaces the markers in a single pass; a
        // "%2" inside the first text would not be filled by the second.
        start.note = tr("Found: %1. %2 is chosen; to use another, choose it above: its folder is set in Options.")
                         .arg(names.join(QStringLiteral(", ")), ShownName(*start.client));
    } else if (places > 1 && *start.client == rules::BanClient::Thunderbird) {
        // Thunderbird's accounts are told apart by name; the branch below shows the folder
        // instead.
        start.note = tr("Found %n Thunderbird accounts: \"%1\" is chosen; Options offers the others.", nullptr, places)
                         .arg(QString::fromStdString(chosen.front().name));
    } else if (places > 1) {
        start.note = tr("Found %n folders of %1: %2 is chosen; Options offers the others.", nullptr, places)
                         .arg(ShownName(*start.client), QString::fromStdString(chosen.front().folder));
    }
    // With one client in one place no branch was taken and the note is still empty, so no line is
    // shown.
    return start;
}

} // namespace gorvane
