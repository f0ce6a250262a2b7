#include "mime/QuotedPrintable.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace mime {
namespace {

std::string Encode(std::string_view text, std::int32_t& column)
{
    std::vector<char> out(QuotedPrintableCapacity(text.size()));
    std::size_t written = EncodeQuotedPrintable(text.data(), text.size(), column, out.data());
    EXPECT_LE(written, out.size());
    return std::string(out.data(), written);
}

std::string Repeat(std::string_view piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Decodes with Python's quopri, which this project did not write; false when the decoder
// itself fails.
bool DecodeWithPython(const std::string& encoded, std::string& decoded)
{
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c", "import quopri, sys; sys.stdout.buffer.write(quopri.decodestring(sys.stdin.buffer.read()))"});
    if (!python.waitForStarted())
        return false;
    python.write(encoded.data(), static_cast<qint64>(encoded.size()));
    python.closeWriteChannel();
    // A watchdog against a stuck decoder, not a measure of speed.
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return false;
    QByteArray output = python.readAllStandardOutput();
    decoded.assign(output.constData(), static_cast<std::size_t>(output.size()));
    return true;
}

TEST(QuotedPrintableTest, EncodesBytesAndBreaksLines)
{
    const std::string x71(71, 'x');
    const struct {
        std::string input;
        std::int32_t column;
        std::string expected;
        std::int32_t columnAfter;
    } cases[] = {
        {"Hello, World", 0, "Hello,=20World", 14},
        {"a=b", 0, "a=3Db", 5},
        {"one\r\ntwo", 0, "one=0D=0Atwo", 12},
        {" \t", 0, "=20=09", 6},
        {std::string("\x00\x7f\x80\xff", 4), 0, "=00=7F=80=FF", 12},
        {"!<>~", 0, "!<>~", 4},
        {std::string(100, 'x'), 0, x71 + "=\r\n" + std::string(29, 'x'), 29},
        {std::string(30, '\xff'), 0, Repeat("=FF", 24) + "=\r\n" + Repeat("=FF", 6), 18},
        {"\t", 70, "=09=\r\n", 0},
        {"A", 70, "A=\r\n", 0},
        {"A", 69, "A", 70},
        {"ab", 68, "ab", 70},
        {"=", 67, "=3D", 70},
        {"=", 68, "=3D=\r\n", 0},
        {"", 42, "", 42},
    };
    for (const auto& row : cases) {
        std::int32_t column = row.column;
        EXPECT_EQ(Encode(row.input, column), row.expected) << row.input;
        EXPECT_EQ(column, row.columnAfter) << row.input;
    }
}

TEST(QuotedPrintableTest, BlocksEncodeAsOneTextWhereverTheyAreCut)
{
    std::mt19937 random(7);
    std::string text(5000, '\0');
    for (char& c : text)
        c = static_cast<char>(random() % 4 == 0 ? random() % 256 : 'a' + random() % 26);
    std::int32_t whole = 0;
    const std::string expected = Encode(text, whole);

    for (std::size_t cut : {std::size_t{1}, std::size_t{2}, std::size_t{23}, std::size_t{2048}}) {
        std::int32_t column = 0;
        std::string encoded;
        for (std::size_t at = 0; at < text.size(); at += cut)
            encoded += Encode(std::string_view(text).substr(at, cut), column);
        EXPECT_EQ(encoded, expected) << "blocks of " << cut;
        EXPECT_EQ(column, whole) << "blocks of " << cut;
    }
}

TEST(QuotedPrintableTest, CapacityHoldsTheWorstCaseFromAnyColumn)
{
    // The vector is exactly as large as promised, so the address sanitizer sees any overrun.
    for (unsigned char fill : {0x00, 0x3D, 0xFF, 0x41}) {
        for (std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{24}, std::size_t{25},
                                  std::size_t{2048}}) {
            const std::string block(count, static_cast<char>(fill));
            for (std::int32_t start = 0; start <= 80; ++start) {
                std::int32_t column = start;
                std::vector<char> out(QuotedPrintableCapacity(count));
                std::size_t written = EncodeQuotedPrintable(block.data(), count, column, out.data());
                EXPECT_LE(written, out.size()) << count << " from " << start;
            }
        }
    }
}

TEST(QuotedPrintableTest, ForeignDecoderRestoresRandomBytesAndLinesStayShort)
{
    std::mt19937 random(2045);
    const struct {
        const char* what;
        std::size_t size;
        const char* alphabet; // empty: any byte
    } inputs[] = {
        {"any bytes", 60000, ""},
        {"text with line ends, tabs and spaces", 30000, "ab \t\r\n=."},
        {"spaces only", 5000, " "},
    };
    for (const auto& input : inputs) {
        std::string alphabet = input.alphabet;
        std::string text(input.size, '\0');
        for (char& c : text)
            c = alphabet.empty() ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];

        // Blocks of random sizes up to the 2048 the body writer uses, the column carried.
        std::int32_t column = 0;
        std::string encoded;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t count = std::min<std::size_t>(1 + random() % 2048, text.size() - at);
            encoded += Encode(std::string_view(text).substr(at, count), column);
            at += count;
        }

        std::string decoded;
        ASSERT_TRUE(DecodeWithPython(encoded, decoded)) << input.what;
        EXPECT_TRUE(decoded == text) << input.what << ": decoded text differs";

        std::size_t start = 0;
        for (std::size_t end; (end = encoded.find("\r\n", start)) != std::string::npos; start = end + 2) {
            std::string_view line(encoded.data() + start, end - start);
            ASSERT_LE(line.size(), 76u) << input.what;
            ASSERT_FALSE(line.empty()) << input.what;
            EXPECT_EQ(line.back(), '=') << input.what << ": only soft breaks";
            EXPECT_EQ(line.find_first_of("\r\n"), std::string_view::npos) << input.what;
        }
        std::string_view last(encoded.data() + start, encoded.size() - start);
        EXPECT_LE(last.size(), 76u) << input.what;
        EXPECT_EQ(last.find_first_of("\r\n"), std::string_view::npos) << input.what;
        EXPECT_EQ(encoded.find_first_of(" \t"), std::string::npos) << input.what << ": no literal white space";
    }
}

} // namespace
} // namespace mime
