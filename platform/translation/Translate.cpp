#include "platform/translation/Translate.h"

namespace platform::translation {
namespace {

// No translator at all means no library to load for it: mailsend starts without Qt.
Translator theTranslator = nullptr;

} // namespace

void UseTranslator(Translator translator)
{
    theTranslator = translator;
}

std::string Translate(const char* context, const char* source)
{
    return theTranslator != nullptr ? theTranslator(context, source) : std::string(source);
}

} // namespace platform::translation
