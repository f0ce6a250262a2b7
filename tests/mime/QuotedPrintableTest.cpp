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

// Encodes `text` as one block after the blocks that made `state`, and ends the text when asked.
std::string Encode(std::string_view text, QuotedPrintableState& state, bool finish = false)
{
    std::vector<char> out(QuotedPrintableCapacity(text.size()));
    std::size_t written = EncodeQuotedPrintable(text.data(), text.size(), state, out.data());
    EXPECT_LE(written, out.size());
    std::string encoded(out.data(), written);
    if (finish) {
        std::vector<char> tail(QuotedPrintableCapacity(0));
        const std::size_t rest = FinishQuotedPrintable(state, tail.data());
        EXPECT_LE(rest, tail.size());
        encoded.append(tail.data(), rest);
    }
    return encoded;
}

std::string EncodeWhole(std::string_view text)
{
    QuotedPrintableState state;
    return Encode(text, state, true);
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

TEST(QuotedPrintableTest, LineBreaksStayAndOnlyLongLinesBreakSoftly)
{
    const std::string x = "x";
    const struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"Hello, World", "Hello, World"},
        {"a=b", "a=3Db"},
        {"one\r\ntwo\r\n", "one\r\ntwo\r\n"},
        {"a \tb", "a \tb"},
        {std::string("\x00\x7f\x80\xff", 4), "=00=7F=80=FF"},
        {"caf\xC3\xA9\r\n", "caf=C3=A9\r\n"},
        // White space that ends a line, or the text, is encoded; inside a line it stands.
        {"trail \r\nnext\t", "trail=20\r\nnext=09"},
        {"  \r\n\r\n \t x", " =20\r\n\r\n \t x"},
        // A CR or LF that is no CR LF pair is a byte of the text, not a line break.
        {"bare\rcr\nlf\n\rx\r", "bare=0Dcr=0Alf=0A=0Dx=0D"},
        {" \r", " =0D"},
        {"\r\r\n", "=0D\r\n"},
        // 76 characters fit a line; a longer line breaks where its next character would not
        // leave room for the break's "=".
        {std::string(76, 'x'), std::string(76, 'x')},
        {std::string(76, 'x') + "\r\n" + std::string(76, 'y'), std::string(76, 'x') + "\r\n" + std::string(76, 'y')},
        {std::string(77, 'x'), std::string(75, 'x') + "=\r\n" + "xx"},
        {std::string(160, 'x') + "\r\nz",
         std::string(75, 'x') + "=\r\n" + std::string(75, 'x') + "=\r\n" + std::string(10, 'x') + "\r\nz"},
        {std::string(73, 'x') + "=", std::string(73, 'x') + "=3D"},
        {std::string(73, 'x') + "=\r\n", std::string(73, 'x') + "=3D\r\n"},
        {std::string(73, 'x') + "=y", std::string(73, 'x') + "=\r\n=3Dy"},
        {std::string(74, 'x') + " ", std::string(74, 'x') + "=\r\n=20"},
        {std::string(73, 'x') + " \r\n", std::string(73, 'x') + "=20\r\n"},
        {std::string(75, 'x') + " y", std::string(75, 'x') + "=\r\n y"},
        {std::string(74, 'x') + " y", std::string(74, 'x') + " y"},
        {std::string(74, 'x') + " yz", std::string(74, 'x') + " =\r\nyz"},
        {Repeat("\xFF", 30), Repeat("=FF", 25) + "=\r\n" + Repeat("=FF", 5)},
    };
    for (const auto& row : cases)
        EXPECT_EQ(EncodeWhole(row.input), row.expected) << row.input;
}

TEST(QuotedPrintableTest, BlocksEncodeAsOneTextWhereverTheyAreCut)
{
    // Line ends, white space and escapes, so that cuts fall inside CR LF pairs, before the
    // line end that decides how a space is written, and at the edge of a long line.
    std::mt19937 random(7);
    const std::string alphabet = "ab \t\r\n=\xE9";
    std::string text(5000, '\0');
    for (char& c : text)
        c = alphabet[random() % alphabet.size()];
    text += std::string(200, 'y') + " \r\n";
    const std::string expected = EncodeWhole(text);

    for (std::size_t cut : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{23}, std::size_t{2048}}) {
        QuotedPrintableState state;
        std::string encoded;
        for (std::size_t at = 0; at < text.size(); at += cut)
            encoded += Encode(std::string_view(text).substr(at, cut), state, at + cut >= text.size());
        EXPECT_EQ(encoded, expected) << "blocks of " << cut;
    }
}

TEST(QuotedPrintableTest, CapacityHoldsTheWorstCaseFromAnyState)
{
    // The vector is exactly as large as promised, so the address sanitizer sees any overrun.
    for (unsigned char fill : {0x00, 0x3D, 0xFF, 0x41, 0x20}) {
        for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{24},
                                  std::size_t{25}, std::size_t{2048}}) {
            const std::string block(count, static_cast<char>(fill));
            for (std::size_t lead = 0; lead <= 80; ++lead) {
                // Any column, with up to two bytes held back.
                QuotedPrintableState state;
                const std::string before = std::string(lead, 'a') + std::string(lead % 3, static_cast<char>(fill));
                Encode(before, state);
                std::vector<char> out(QuotedPrintableCapacity(count));
                std::size_t written = EncodeQuotedPrintable(block.data(), count, state, out.data());
                EXPECT_LE(written, out.size()) << count << " after " << lead;
                std::vector<char> tail(QuotedPrintableCapacity(0));
                EXPECT_LE(FinishQuotedPrintable(state, tail.data()), tail.size());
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
        {"lines around 76 long", 30000, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx \r\n"},
    };
    for (const auto& input : inputs) {
        std::string alphabet = input.alphabet;
        std::string text(input.size, '\0');
        for (char& c : text)
            c = alphabet.empty() ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];

        // Blocks of random sizes up to the 2048 the body writer uses, the state carried.
        QuotedPrintableState state;
        std::string encoded;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t count = std::min<std::size_t>(1 + random() % 2048, text.size() - at);
            encoded += Encode(std::string_view(text).substr(at, count), state, at + count == text.size());
            at += count;
        }

        std::string decoded;
        ASSERT_TRUE(DecodeWithPython(encoded, decoded)) << input.what;
        EXPECT_TRUE(decoded == text) << input.what << ": decoded text differs";

        // Every line within 76 characters and ending in no white space; the text's own CR LF
        // pairs are the hard breaks, every other break a soft one.
        std::size_t hardBreaks = 0;
        std::size_t start = 0;
        for (std::size_t end = 0; start <= encoded.size(); start = end + 2) {
            end = std::min(encoded.find("\r\n", start), encoded.size());
            std::string_view line(encoded.data() + start, end - start);
            ASSERT_LE(line.size(), 76u) << input.what;
            EXPECT_EQ(line.find_first_of("\r\n"), std::string_view::npos) << input.what;
            if (!line.empty()) {
                EXPECT_NE(line.back(), ' ') << input.what;
                EXPECT_NE(line.back(), '\t') << input.what;
            }
            hardBreaks += end < encoded.size() && !line.ends_with('=') ? 1 : 0;
        }
        std::size_t pairs = 0;
        for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
            ++pairs;
        EXPECT_EQ(hardBreaks, pairs) << input.what;
    }
}

} // namespace
} // namespace mime
