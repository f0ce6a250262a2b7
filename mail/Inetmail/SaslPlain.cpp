#include "mail/Inetmail/SaslPlain.h"

#include "mime/Base64.h"
#include "platform/secrets/Wipe.h"

namespace mail {

std::string PlainResponse(const std::string& user, const std::string& password)
{
    std::string message;
    const platform::secrets::WipeOnExit wipe(message);
    // At its full size from the start, so that no shorter copy of it is left behind.
    message.reserve(user.size() + password.size() + 2);
    message.push_back('\0');
    message += user;
    message.push_back('\0');
    message += password;
    return mime::EncodeBase64(message);
}

} // namespace mail
