#pragma once

#include "app/notify/SendErrorBox.h"
#include "mail/ManageSieve/ManageSieve.h"

namespace gorvane::notify {

// The box that tells the user about a failure of the server's Sieve filter; the Sieve client's
// text follows, after an empty line, in the boxes that show it.
const SendErrorBox& SieveErrorBoxFor(mail::sieve::SieveError error);
// The box's text for a failure with the Sieve client's own text; a refusal's in the server's words.
std::string SieveErrorText(mail::sieve::SieveError error, const std::string& text);
// The line that follows it in the main window: the service asked, and that the address is not
// in the filter.
std::string SieveNotAddedText(const std::string& address, const std::string& server, std::uint16_t port);

} // namespace gorvane::notify
