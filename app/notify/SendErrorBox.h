#pragma once

#include "mail/Inetmail/MailCodes.h"

namespace gorvane::notify {

// What the main window tells the user about a failed notification.
struct SendErrorBox {
    const char* caption;
    const char* text;
};

// The box for a failure code of the mail sender; nullptr for the codes that show none.
const SendErrorBox* SendErrorBoxFor(mail::SendMailError error);

} // namespace gorvane::notify
