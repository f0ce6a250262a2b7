// No translations are installed for the Windows build yet: each text is its English source.
#include "platform/translation/Translate.h"

namespace platform::translation {

std::string Translate(const char*, const char* source)
{
    return source;
}

} // namespace platform::translation
