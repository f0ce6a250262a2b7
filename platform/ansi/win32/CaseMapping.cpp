// The system's Unicode case tables with no locale's rules. The linguistic ones: the plain
// table leaves letters such as "ı", "ſ" and "ς" without their capitals.
#include "platform/ansi/CaseMapping.h"

#include "platform/ansi/win32/WideText.h"

#include <windows.h>

namespace platform::ansi::backend {
namespace {

std::string Mapped(std::string_view utf8, DWORD flags)
{
    const std::wstring text = win32::WideText(utf8);
    // One unit for one unit; the linguistic tables want a buffer apart from the text.
    std::wstring mapped(text.size(), L'\0');
    const int length = static_cast<int>(text.size());
    if (::LCMapStringEx(LOCALE_NAME_INVARIANT, flags, text.data(), length, mapped.data(), length, nullptr, nullptr,
                        0) != length)
        return std::string(utf8);
    return win32::Utf8Text(mapped);
}

} // namespace

std::string FoldEachCharacter(std::string_view utf8)
{
    return Mapped(utf8, LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING);
}

std::string LowerEachCharacter(std::string_view utf8)
{
    return Mapped(utf8, LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING);
}

} // namespace platform::ansi::backend
