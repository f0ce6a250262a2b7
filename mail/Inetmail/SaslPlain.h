#pragma once

#include <string>

namespace mail {

// The PLAIN mechanism's message (RFC 4616) in Base64, as SMTP's AUTH and ManageSieve's
// AUTHENTICATE send it: no authorisation identity, the user name and the password, a NUL
// before each. The caller wipes it (platform/secrets/Wipe.h) once it is sent.
std::string PlainResponse(const std::string& user, const std::string& password);

} // namespace mail
