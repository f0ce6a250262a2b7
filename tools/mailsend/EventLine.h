#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The lines that mailsend prints, one per event of the mail sender:
//   info CODE NAME TEXT
//   error CODE NAME TEXT
//   done
// TEXT is the event's text in UTF-8 (a text whose bytes are not UTF-8 is taken for Windows-1252),
// with a backslash written as \\, CR as \r and LF as \n, so that every event stays on one line
// and reads back exactly.
// The space before TEXT is there even when TEXT is empty.
namespace tools::mailsend {

// The most bytes that an event line with a text of `textSize` bytes takes, with the slack that
// WriteEventLine's sixteen-byte steps may store past the line's end.
std::size_t EventLineRoom(std::string_view kind, std::string_view name, std::size_t textSize);
// Writes one event line, ending in "\n", at `at`, which has EventLineRoom bytes; returns the
// end of the line. An empty name is printed as "?".
char* WriteEventLine(char* at, std::string_view kind, int code, std::string_view name, std::string_view text);
// The same, appended to a string.
void AppendEventLine(std::string& out, std::string_view kind, int code, std::string_view name,
                     std::string_view text);
// The line after the last event.
inline constexpr std::string_view kDoneLine = "done\n";

// Copies the bytes from the start of the text that a line shows as they are (all but backslash,
// CR, LF and bytes above 127); `out` may be written up to sixteen bytes past what is copied.
// Returns how many were copied.
std::size_t CopyPlainRun(const char* text, std::size_t size, char* out);

// Appends the text in UTF-8 with backslash, CR and LF escaped.
void AppendEscapedText(std::string& out, std::string_view text);

} // namespace tools::mailsend
