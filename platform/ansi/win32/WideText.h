#pragma once

#include <string>
#include <string_view>

// The system's wide text on Windows (UTF-16), for the backends that call its wide functions:
// names of files and keys, which the program holds in UTF-8.
namespace platform::ansi::win32 {

std::wstring WideText(std::string_view utf8);
std::string Utf8Text(std::wstring_view wide);

} // namespace platform::ansi::win32
