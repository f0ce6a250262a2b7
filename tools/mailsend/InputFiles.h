#pragma once

#include <string>
#include <string_view>

// The files that mailsend's command line names, and its standard input ("-").
namespace tools::mailsend {

// The host path that a path of the command line names: a Linux path, taken as exactly its
// bytes (a backslash is part of a name), but for one that begins with a drive and a backslash
// ("C:\Mail\notice.txt"), which names its place in the Wine prefix, as the program's own paths do.
std::string CommandLineHostPath(std::string_view given);

// The inputs that are read whole before the send begins.
enum class InputKind { Body, Message };

// Reads the input that the command line gives as `given`, a path or "-" for standard input, to
// its end, holding at most 16 MB. Empty when it was read, else why not, in a sentence that
// names it; `tooLarge` tells an input that was read but holds more than any message can.
std::string ReadInput(InputKind kind, const std::string& given, std::string& content, bool& tooLarge);

// How the command line's input is named in a sentence: the path in quotation marks, or the
// words for standard input.
std::string InputName(const std::string& given);

} // namespace tools::mailsend
