#include "mime/HeaderWord.h"

#include <algorithm>

namespace mime {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::string_view kWordStart = "=?ISO-8859-1?Q?";
constexpr std::string_view kWordEnd = "?=";
constexpr std::string_view kNameEnd = ": ";
constexpr std::size_t kMostValueCharacters = 999;

bool StandsForItself(unsigned char byte)
{
    return byte >= 33 && byte <= 126 && byte != '=' && byte != '?' && byte != '_';
}

} // namespace

std::string EncodeHeaderWord(std::string_view value)
{
    bool eightBit = std::any_of(value.begin(), value.end(),
                                [](char c) { return static_cast<unsigned char>(c) > 126; });
    if (!eightBit)
        return std::string(value);

    std::string word;
    word.reserve(kWordStart.size() + 3 * value.size() + kWordEnd.size());
    word += kWordStart;
    for (char c : value) {
        auto byte = static_cast<unsigned char>(c);
        if (byte == ' ') {
            word += '_';
        } else if (StandsForItself(byte)) {
            word += c;
        } else {
            word += '=';
            word += kHexDigits[byte >> 4];
            word += kHexDigits[byte & 0x0F];
        }
    }
    word += kWordEnd;
    return word;
}

std::string EncodeHeaderLine(std::string_view line)
{
    std::size_t colon = line.find(kNameEnd);
    if (colon == std::string_view::npos)
        return std::string(line);
    std::size_t valueStart = colon + kNameEnd.size();
    std::string result(line.substr(0, valueStart));
    result += EncodeHeaderWord(line.substr(valueStart, kMostValueCharacters));
    result += "  ";
    return result;
}

} // namespace mime
