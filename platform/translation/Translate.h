#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The texts a person reads, for the parts of the program that have no windows. A text is
// written in English at the place it is shown, as Translate("context", "source"), and lupdate
// finds it when run with -tr-function-alias translate+=Translate; a table of texts marks each
// one with QT_TRANSLATE_NOOP (Translatable.h) and passes it to Translate where it is shown.
namespace platform::translation {

// A text in the user's language, the source when it has none for it.
using Translator = std::string (*)(const char* context, const char* source);

// The text in the language installed for it; the source itself, byte for byte, when none is.
std::string Translate(const char* context, const char* source);

// Puts a translator in place for the whole program (nullptr for none); the windows' program
// installs Qt's, so that its translators serve these texts too. Call before a second thread
// translates anything.
void UseTranslator(Translator translator);

// Puts the arguments in place of %1 to %9, each found in one pass over the text, so that an
// argument's own "%2" is left as it is. A number with no argument stays as written.
std::string Substitute(std::string_view text, std::initializer_list<std::string_view> arguments);

} // namespace platform::translation
