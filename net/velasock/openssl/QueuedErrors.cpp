#include "net/velasock/openssl/QueuedErrors.h"

#include <openssl/err.h>

namespace net {

std::string QueuedErrors()
{
    std::string text;
    while (const unsigned long error = ERR_get_error()) {
        char line[256];
        ERR_error_string_n(error, line, sizeof line);
        if (!text.empty())
            text += "; ";
        text += line;
    }
    return text;
}

} // namespace net
