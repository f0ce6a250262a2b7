#pragma once

#include "app/rules/BanAddress.h"

#include <QString>

// What the windows and the command line tell of a ban's text, in the user's language. Messages
// have no full stop: the error report adds it.
namespace gorvane::ban {

// Why the text can be no ban for its client.
QString RefusalText(const rules::BanCheck& check);
// The question asked before a rule for a text that is neither an address nor a domain.
QString TextBanQuestion(const rules::BanAddress& ban);
// The same for the command line, which asks nothing.
QString TextBanRefusal(const rules::BanAddress& ban);
// The main window's caption once the rule is written: a domain or a mere text is named in it.
QString DoneCaption(const rules::BanAddress& ban);
// The command line's line once the rule is written, naming the client.
QString BannedLine(const rules::BanAddress& ban);

} // namespace gorvane::ban
