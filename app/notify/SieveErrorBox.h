#pragma once

#include "app/notify/SendErrorBox.h"
#include "mail/ManageSieve/ManageSieve.h"

namespace gorvane::notify {

// The box that tells the user about a failure of the server's Sieve filter; the Sieve client's
// text follows, after an empty line, in the boxes that show it.
const SendErrorBox& SieveErrorBoxFor(mail::sieve::SieveError error);
// The box's text for a failure with the Sieve client's own text; a refusal's in the server's words.
std::string SieveErrorText(mail::sieve::SieveError error, const std::string& text);

} // namespace gorvane::notify
