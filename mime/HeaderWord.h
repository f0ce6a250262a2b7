#pragma once

#include <string>
#include <string_view>

// Header values with 8-bit characters, as one "Q" encoded word (RFC 2047), always labelled
// ISO-8859-1.
namespace mime {

// A value with no byte above 126 comes back unchanged. Otherwise the whole value becomes one
// word "=?ISO-8859-1?Q?...?=", however long: space is "_", the bytes 33 to 126 other than
// "=", "?" and "_" stand for themselves, and every other byte is "=" and two hexadecimal
// digits. The stricter set for words inside a phrase is not applied.
std::string EncodeHeaderWord(std::string_view value);

// A line "name: value" becomes the name part up to and including its first ": ", the first
// 999 characters of the value through EncodeHeaderWord, and two spaces. A line without ": "
// comes back unchanged.
std::string EncodeHeaderLine(std::string_view line);

} // namespace mime
