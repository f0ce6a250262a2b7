#include "mime/HeaderWord.h"

#include "mime/AddressList.h"
#include "mime/Charset.h"
#include "mime/EncodedWords.h"

#include <algorithm>

namespace mime {
namespace {

constexpr std::string_view kNameEnd = ": ";
constexpr std::size_t kMostValueCharacters = 999;

std::size_t FirstWordLimit(std::size_t headLength)
{
    return headLength < kMostEncodedLineCharacters ? kMostEncodedLineCharacters - headLength : 0;
}

bool IsEightBit(char c)
{
    return static_cast<unsigned char>(c) > 126;
}

// Text that a reader would not show as it stands: 8-bit bytes, or what it would decode.
bool NeedsEncodedText(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), IsEightBit) || LooksLikeEncodedWord(text);
}

// A byte that no quoted-string can hold: 8-bit, or a control character other than the white
// space (CR and LF travel as spaces, which the sender makes of them); or what a reader would
// decode, even inside quotes.
bool NeedsEncodedName(std::string_view name)
{
    return LooksLikeEncodedWord(name) || std::any_of(name.begin(), name.end(), [](char c) {
               const auto byte = static_cast<unsigned char>(c);
               return byte > 126 || (byte < 32 && byte != '\t' && byte != '\r' && byte != '\n');
           });
}

bool IsAtomText(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

// Atoms joined by single spaces: a phrase that needs no quotes and reads back as it is.
bool IsAtomPhrase(std::string_view name)
{
    if (name.empty() || name.front() == ' ' || name.back() == ' ' || name.find("  ") != std::string_view::npos)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return c == ' ' || IsAtomText(c); });
}

// An address list whose display names that need it become encoded phrases; every address
// stays as written.
HeaderPieces AddressListPieces(std::string_view value, std::size_t headLength)
{
    HeaderPieces pieces;
    const std::vector<std::string> entries = SplitAddressList(value);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        NamedAddress named;
        const bool last = i + 1 == entries.size();
        if (NeedsEncodedText(entries[i]) && SplitNamedAddress(entries[i], named) && NeedsEncodedName(named.name)) {
            const HeaderPieces mailbox =
                NamedMailbox(named.name, named.angleAddress, pieces.empty() ? headLength : 1, last ? 0 : 1);
            pieces.insert(pieces.end(), mailbox.begin(), mailbox.end());
        } else {
            pieces.push_back(entries[i]);
        }
        if (!last)
            pieces.back() += ",";
    }
    if (pieces.empty())
        pieces.emplace_back(value);
    return pieces;
}

} // namespace

std::string QuotedString(std::string_view text)
{
    std::string quoted;
    // Grown once only, so that a quoted secret (a login) leaves no partial copies behind.
    quoted.reserve(text.size() + 2);
    quoted += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

HeaderPieces EncodeHeaderWord(std::string_view value, std::size_t headLength)
{
    if (!NeedsEncodedText(value))
        return {std::string(value)};
    return EncodeWords(value, WordContext::Text, FirstWordLimit(headLength));
}

HeaderPieces EncodeDisplayName(std::string_view name, std::size_t headLength)
{
    if (NeedsEncodedName(name))
        return EncodeWords(name, WordContext::Phrase, FirstWordLimit(headLength));
    if (name.empty() || IsAtomPhrase(name))
        return {std::string(name)};
    return {QuotedString(name)};
}

HeaderPieces NamedMailbox(std::string_view name, std::string_view angleAddress, std::size_t headLength,
                          std::size_t tailLength)
{
    if (name.empty())
        return {std::string(angleAddress)};
    HeaderPieces pieces = EncodeDisplayName(name, headLength);
    const std::size_t lineStart = pieces.size() == 1 ? headLength : 1;
    const bool encoded = NeedsEncodedName(name);
    if (encoded && lineStart + pieces.back().size() + 1 + angleAddress.size() + tailLength > kMostEncodedLineCharacters)
        pieces.emplace_back(angleAddress);
    else
        pieces.back() += " " + std::string(angleAddress);
    return pieces;
}

std::vector<std::string> FoldHeader(std::string_view head, const HeaderPieces& pieces, std::string_view tail)
{
    std::vector<std::string> lines;
    for (const std::string& piece : pieces)
        lines.push_back((lines.empty() ? std::string(head) : std::string(" ")) + piece);
    if (lines.empty())
        lines.emplace_back(head);
    lines.back() += tail;
    return lines;
}

std::vector<std::string> EncodeHeaderLine(std::string_view line)
{
    const std::size_t colon = line.find(kNameEnd);
    if (colon == std::string_view::npos)
        return {std::string(line)};
    const std::size_t valueStart = colon + kNameEnd.size();
    const std::string_view head = line.substr(0, valueStart);
    const std::string_view value = LeadingCharacters(line.substr(valueStart), kMostValueCharacters);
    if (!NeedsEncodedText(value))
        return {std::string(head) + std::string(value)};
    const std::string_view fieldName = line.substr(0, line.find(':'));
    const HeaderPieces pieces =
        IsAddressField(fieldName) ? AddressListPieces(value, head.size()) : EncodeHeaderWord(value, head.size());
    return FoldHeader(head, pieces, "");
}

} // namespace mime
