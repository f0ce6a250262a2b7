#pragma once

#include "mail/Inetmail/MailCodes.h"

#include <cstdint>
#include <string>

namespace gorvane::notify {

// What the main window tells the user about a failed notification. The texts are English; the
// box shows them in the user's language (SendErrorCaption, SendErrorText).
struct SendErrorBox {
    const char* caption;
    const char* text;
    // The sender's own text follows, after an empty line: what the server or TLS said.
    bool withDetail = false;
};

// The text of the box for a failure, with the sender's text when the box shows it.
std::string SendErrorText(const SendErrorBox& box, const std::string& addinfo);
std::string SendErrorCaption(const SendErrorBox& box);

// The lines that follow the box's text when a notice was not sent: the server and port it was
// for, and that the ban's rule was written all the same.
std::string NoticeNotSentText(const std::string& recipient, const std::string& server, std::uint16_t port);

// The box for a failure code of the mail sender; nullptr for the codes that show none.
const SendErrorBox* SendErrorBoxFor(mail::SendMailError error);

} // namespace gorvane::notify
