#pragma once

#include <QString>
#include <string>
#include <string_view>

// The system's ANSI code page is Windows-1252. Below the user interface every string is a
// std::string of 8-bit bytes in that code page; windows, file names and terminals convert at
// their boundary through these functions.
namespace platform::ansi {

QString ToQString(std::string_view ansi);

// A character that Windows-1252 lacks becomes "?".
std::string FromQString(const QString& text);

// Host file names are UTF-8.
std::string ToUtf8(std::string_view ansi);
std::string FromUtf8(std::string_view utf8);

} // namespace platform::ansi
