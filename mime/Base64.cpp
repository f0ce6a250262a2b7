#include "mime/Base64.h"

namespace mime {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

void EncodeBase64Group(const unsigned char* bytes, std::size_t count, char* out)
{
    unsigned bits = static_cast<unsigned>(bytes[0]) << 16;
    if (count > 1)
        bits |= static_cast<unsigned>(bytes[1]) << 8;
    if (count > 2)
        bits |= bytes[2];
    out[0] = kAlphabet[(bits >> 18) & 0x3F];
    out[1] = kAlphabet[(bits >> 12) & 0x3F];
    out[2] = count > 1 ? kAlphabet[(bits >> 6) & 0x3F] : '=';
    out[3] = count > 2 ? kAlphabet[bits & 0x3F] : '=';
}

} // namespace mime
