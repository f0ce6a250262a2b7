#pragma once

#include "app/rules/AlreadyBanned.h"
#include "app/rules/BanAddress.h"
#include "app/rules/FoundBan.h"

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
// A ban that the rule file holds already for the address: nothing was written.
QString AlreadyBannedText(const rules::AlreadyBanned& banned);
// The same for the Sieve filter, whose client names the addresses its block held already.
QString SieveAlreadyBannedText(const std::string& addresses);

// Addresses as a sentence names them: "a@example.org, b@example.org".
QString AddressList(const std::vector<std::string>& addresses);

// Once bans are taken out of a rule file: which, and from where.
QString UnbannedLine(const rules::RulesRemoved& removed);
// Once bans are taken out of the Sieve filter: which.
QString SieveUnbannedLine(const std::vector<std::string>& addresses);
// An address to take out that the client's rules hold no ban of Gorvane's for.
QString NotBannedText(const std::string& address, rules::BanClient client);
// The Sieve filter has no active script to take a ban out of.
QString NoActiveScriptText(const std::string& user);

} // namespace gorvane::ban
