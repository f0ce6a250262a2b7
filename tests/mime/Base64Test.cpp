#include "mime/Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace mime {
namespace {

TEST(Base64Test, EncodesGroupsOfOneToThreeBytes)
{
    const struct {
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {std::string(1, '\0'), "AA=="},
        {std::string(3, '\0'), "AAAA"},
        {"\xFF\xFF\xFF", "////"},
        {"\xFF\xFF", "//8="},
        {"\xFB\xEF\xBE", "++++"},
        {std::string("\x00\x10\x83", 3), "ABCD"},
        {std::string("\xFC\x00\x00", 3), "/AAA"},
    };
    for (const auto& row : cases) {
        char out[5] = "????";
        EncodeBase64Group(reinterpret_cast<const unsigned char*>(row.bytes.data()), row.bytes.size(), out);
        EXPECT_STREQ(out, row.expected) << row.expected;
    }
}

} // namespace
} // namespace mime
