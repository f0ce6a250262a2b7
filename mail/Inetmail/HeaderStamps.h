#pragma once

#include "platform/system/Clock.h"

#include <string>
#include <string_view>

// The two header fields that every message carries besides its layout's own: when it was
// written and a name that no other message bears (RFC 5322, sections 3.3 and 3.6.4).
namespace mail {

// "Tue, 22 Dec 2026 03:04:05 +0100": the time as given, with its offset from UTC.
std::string FormatDateTime(const platform::system::WallTime& time);
// The same for the wall clock's time now: the Date field of a message written now.
std::string DateNow();

// RFC 5322's dot-atom: atoms of letters, digits and "!#$%&'*+-/=?^_`{|}~", joined by single dots.
bool IsDotAtom(std::string_view text);

// The domain of a mailbox: the text after its last "@", when that is a dot-atom (RFC 5322,
// section 3.2.3); empty otherwise.
std::string MailboxDomain(std::string_view mailbox);

// "<unique@domain>": the left part is made of the time, the process, a count of the messages
// this process made and a random number.
std::string MakeMessageId(const std::string& domain);

} // namespace mail
