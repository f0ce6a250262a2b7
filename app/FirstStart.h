#pragma once

#include "app/options/ClientSearch.h"
#include "app/rules/BanAddress.h"

#include <QCoreApplication>
#include <QString>
#include <optional>

namespace gorvane {

// What the main window does with the mail clients found at a first start: the client it
// chooses, and the line it shows under the address box (empty for none). One client in one
// place is simply chosen; of several, Thunderbird's account if there is one (the client that
// runs on this desktop itself), else the first in the client box's order; with none, the line
// says what to set up.
class FirstStart {
    Q_DECLARE_TR_FUNCTIONS(FirstStart)
public:
    std::optional<rules::BanClient> client;
    QString note;

    static FirstStart Choose(const options::FoundClients& found);
};

} // namespace gorvane
