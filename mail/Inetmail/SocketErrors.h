#pragma once

#include "mail/Inetmail/MailCodes.h"

#include <cstdint>

namespace mail {

struct SocketFailure {
    SendMailError code;
    const char* text;
};

// The failure that a sockets-library error number stands for; any number the table does not
// know is Error_Other, "Unknown Error". Not for 0, which is no failure.
SocketFailure FailureForSocketError(std::uint16_t number);

} // namespace mail
