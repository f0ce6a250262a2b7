// The system's own case tables, with no locale's rules: the mapping by which Windows compares
// the names of files and registry keys.
#include "platform/ansi/CaseMapping.h"

#include "platform/ansi/win32/WideText.h"

#include <windows.h>

namespace platform::ansi::backend {
namespace {

std::string Mapped(std::string_view utf8, DWORD flags)
{
    std::wstring text = win32::WideText(utf8);
    // One unit for one unit, so the mapping is written over the text itself.
    ::LCMapStringEx(LOCALE_NAME_INVARIANT, flags, text.data(), static_cast<int>(text.size()), text.data(),
                    static_cast<int>(text.size()), nullptr, nullptr, 0);
    return win32::Utf8Text(text);
}

} // namespace

std::string FoldEachCharacter(std::string_view utf8)
{
    return Mapped(utf8, LCMAP_UPPERCASE);
}

std::string LowerEachCharacter(std::string_view utf8)
{
    return Mapped(utf8, LCMAP_LOWERCASE);
}

} // namespace platform::ansi::backend
