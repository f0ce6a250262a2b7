// Fuzz target for a user's text encoded into a header: as unstructured text, as a display
// name and as a whole extra header line. Whatever the text, each encoded word is printable
// ASCII of at most 75 characters in the charset of the text's bytes, the folded lines keep
// within 76 characters (the first line of unstructured text may instead hold one whole word
// of at most 75 after its head), no UTF-8 character is split between words, a word of the
// text or a character cluster that fits one encoded word is never split, and the words decode
// to exactly the text; text that needs no encoding comes back as typed. Built for libFuzzer
// with clang, and run over its corpus and mutations of it by the test suite.
#include "mime/Charset.h"
#include "mime/Graphemes.h"
#include "mime/HeaderWord.h"
#include "platform/ansi/Utf8.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using mime::HeaderPieces;

void Check(bool promise)
{
    if (!promise)
        std::abort();
}

enum class Context { Text, Phrase };

// RFC 2047, section 4.2 and section 5, rule 3: what stands for itself in "Q".
bool Literal(unsigned char byte, Context context)
{
    if (context == Context::Text)
        return byte >= 33 && byte <= 126 && byte != '=' && byte != '?' && byte != '_';
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           std::string_view("!*+-/").find(static_cast<char>(byte)) != std::string_view::npos;
}

int Hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    Check(c >= 'A' && c <= 'F');
    return c - 'A' + 10;
}

int Base64Value(char c)
{
    const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::size_t at = alphabet.find(c);
    Check(at != std::string_view::npos);
    return static_cast<int>(at);
}

std::string DecodeB(std::string_view text)
{
    Check(!text.empty() && text.size() % 4 == 0);
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const std::size_t pad = last ? (text.substr(i + 2) == "==" ? 2 : text[i + 3] == '=' ? 1 : 0) : 0;
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 4; ++j)
            group = group << 6 | static_cast<std::uint32_t>(j < 4 - pad ? Base64Value(text[i + j]) : 0);
        for (std::size_t j = 0; j < 3 - pad; ++j)
            bytes += static_cast<char>(group >> (16 - 8 * j) & 0xFF);
    }
    return bytes;
}

std::string DecodeQ(std::string_view text, Context context)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '_') {
            bytes += ' ';
        } else if (byte == '=') {
            Check(i + 2 < text.size());
            const int value = Hex(text[i + 1]) * 16 + Hex(text[i + 2]);
            // An encoder writes a byte as itself where it may.
            Check(value != ' ' && !Literal(static_cast<unsigned char>(value), context));
            bytes += static_cast<char>(value);
            i += 2;
        } else {
            Check(Literal(byte, context));
            bytes += static_cast<char>(byte);
        }
    }
    return bytes;
}

// The bytes that one encoded word stands for, checked for its form and its label.
std::string DecodeWord(std::string_view word, std::string_view charset, Context context)
{
    Check(word.size() <= 75);
    for (const char c : word)
        Check(c > 32 && c < 127);
    const std::string head = "=?" + std::string(charset) + "?";
    Check(word.starts_with(head) && word.ends_with("?=") && word.size() >= head.size() + 4);
    const char encoding = word[head.size()];
    Check(word[head.size() + 1] == '?');
    const std::string_view text = word.substr(head.size() + 2, word.size() - head.size() - 4);
    Check(encoding == 'B' || encoding == 'Q');
    return encoding == 'B' ? DecodeB(text) : DecodeQ(text, context);
}

bool LooksEncoded(std::string_view text)
{
    const std::size_t start = text.find("=?");
    return start != std::string_view::npos && text.find("?=", start + 2) != std::string_view::npos;
}

// The shorter of "Q" and "B" for these bytes, as the encoder chooses.
std::size_t EncodedLength(std::string_view bytes, Context context)
{
    std::size_t q = 0;
    for (const char c : bytes)
        q += c == ' ' || Literal(static_cast<unsigned char>(c), context) ? 1 : 3;
    return std::min(q, (bytes.size() + 2) / 3 * 4);
}

// Checks the words of a text that had to be encoded, on lines after a head of `head` characters.
void CheckWords(std::string_view value, const HeaderPieces& words, Context context, std::size_t head)
{
    const std::string_view charset = mime::CharsetOf(value);
    const std::size_t room = 75 - (2 + charset.size() + 3 + 2);
    Check(!words.empty());
    std::string decoded;
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Only a phrase may leave its first word empty, to begin on the next line.
        if (words[i].empty()) {
            Check(i == 0 && context == Context::Phrase && words.size() > 1);
            continue;
        }
        const std::string bytes = DecodeWord(words[i], charset, context);
        Check(charset != "utf-8" || platform::ansi::IsUtf8(bytes));
        if (!decoded.empty())
            cuts.push_back(decoded.size());
        decoded += bytes;
        const std::size_t line = (i == 0 ? head : 1) + words[i].size();
        Check(line <= 76 || (i == 0 && context == Context::Text));
    }
    Check(decoded == value);

    // The value's words are cut apart at their spaces first; a cut inside one is left for a
    // word too long for any encoded word, and then falls between its character clusters but
    // for a cluster too long as well.
    for (const std::size_t cut : cuts) {
        if (value[cut - 1] == ' ' || value[cut] == ' ')
            continue;
        const std::size_t space = value.rfind(' ', cut);
        const std::size_t begin = space == std::string_view::npos ? 0 : space + 1;
        const std::size_t end = std::min(value.find(' ', cut), value.size());
        Check(EncodedLength(value.substr(begin, end - begin), context) > room);
        const std::string_view word = value.substr(0, end);
        for (std::size_t at = begin; at < cut;) {
            const std::size_t length = mime::ClusterLength(word, at, charset);
            if (at + length > cut) {
                Check(EncodedLength(value.substr(at, length), context) > room);
                break;
            }
            at += length;
        }
    }
}

bool NeedsEncoding(std::string_view text)
{
    return LooksEncoded(text) ||
           std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 126; });
}

void CheckText(std::string_view value, std::size_t head)
{
    const HeaderPieces pieces = mime::EncodeHeaderWord(value, head);
    if (!NeedsEncoding(value)) {
        Check(pieces == HeaderPieces{std::string(value)});
        return;
    }
    if (!value.empty())
        CheckWords(value, pieces, Context::Text, head);
}

std::string Unquoted(std::string_view quoted)
{
    Check(quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"');
    std::string text;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted[i] == '\\')
            ++i;
        else
            Check(quoted[i] != '"');
        text += quoted[i];
    }
    return text;
}

void CheckName(std::string_view name, std::size_t head)
{
    const HeaderPieces pieces = mime::EncodeDisplayName(name, head);
    const bool encoded = LooksEncoded(name) || std::any_of(name.begin(), name.end(), [](char c) {
                             const auto byte = static_cast<unsigned char>(c);
                             return byte > 126 || (byte < 32 && c != '\t' && c != '\r' && c != '\n');
                         });
    if (encoded) {
        CheckWords(name, pieces, Context::Phrase, head);
        return;
    }
    Check(pieces.size() == 1);
    const std::string& piece = pieces.front();
    if (!piece.empty() && piece.front() == '"')
        Check(Unquoted(piece) == name);
    else
        Check(piece == name);
}

// An unstructured extra header line: unfolded, with its words decoded, it is what was typed.
void CheckLine(std::string_view name, std::string_view value)
{
    const std::string line = std::string(name) + ": " + std::string(value);
    const std::vector<std::string> lines = mime::EncodeHeaderLine(line);
    Check(!lines.empty() && lines.front().starts_with(std::string(name) + ": "));
    const std::string_view kept = mime::LeadingCharacters(value, 999);
    if (!NeedsEncoding(kept)) {
        Check(lines == std::vector<std::string>{std::string(name) + ": " + std::string(kept)});
        return;
    }
    HeaderPieces words{lines.front().substr(name.size() + 2)};
    for (std::size_t i = 1; i < lines.size(); ++i) {
        Check(lines[i].starts_with(' '));
        words.push_back(lines[i].substr(1));
    }
    CheckWords(kept, words, Context::Text, name.size() + 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the head's length and the field; the rest is the user's text.
    const std::size_t head = data[0] % 80;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    CheckText(text, head);
    CheckName(text, head);
    CheckLine(data[0] % 2 ? "Subject" : "X-Gorvane-Reason", text);
    return 0;
}
