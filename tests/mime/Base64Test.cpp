#include "mime/Base64.h"

#include <QByteArray>
#include <QRandomGenerator>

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

TEST(Base64Test, WholeGroupsAtOnceMatchAnIndependentEncoder)
{
    // Every 6-bit value in every position, and then random lines.
    std::string bytes;
    for (int value = 0; value < 256; ++value)
        bytes += static_cast<char>(value);
    bytes += bytes.substr(1) + bytes.substr(2);
    for (int i = 0; i < 57 * 40; ++i)
        bytes += static_cast<char>(QRandomGenerator::global()->bounded(256));
    bytes.resize(bytes.size() / 3 * 3);
    std::string out(bytes.size() / 3 * 4, '?');
    EncodeBase64Groups(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size() / 3, out.data());
    EXPECT_EQ(out, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64().toStdString());
}

} // namespace
} // namespace mime
