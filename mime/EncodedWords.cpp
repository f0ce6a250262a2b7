#include "mime/EncodedWords.h"

#include "mime/Base64.h"
#include "mime/Charset.h"
#include "mime/Graphemes.h"

#include <algorithm>

namespace mime {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::string_view kWordStart = "=?";
constexpr std::string_view kWordEnd = "?=";

bool StandsForItself(unsigned char byte, WordContext context)
{
    if (context == WordContext::Text)
        return byte >= 33 && byte <= 126 && byte != '=' && byte != '?' && byte != '_';
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '!' || byte == '*' || byte == '+' || byte == '-' || byte == '/';
}

std::size_t QLength(std::string_view bytes, WordContext context)
{
    std::size_t length = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        length += byte == ' ' || StandsForItself(byte, context) ? 1 : 3;
    }
    return length;
}

std::size_t BLength(std::size_t bytes)
{
    return (bytes + 2) / 3 * 4;
}

std::string QEncoded(std::string_view bytes, WordContext context)
{
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == ' ') {
            out += '_';
        } else if (StandsForItself(byte, context)) {
            out += c;
        } else {
            out += '=';
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0x0F];
        }
    }
    return out;
}

// How finely a piece of the value is cut when it does not fit one word: first into the
// value's words and the spaces after them, then at the cuts a reader sees no join across,
// last between characters.
enum class Cut { Words, Spaces, Clusters, Characters, None };

// Fills encoded words with pieces of the value, each piece whole in one word where it fits
// in one, the next word begun when a piece does not fit the current one.
class WordWriter {
public:
    WordWriter(std::string_view value, WordContext context, std::size_t firstWordLimit)
        : value_(value), context_(context), charset_(CharsetOf(value))
    {
        const std::size_t frame = kWordStart.size() + charset_.size() + 3 + kWordEnd.size();
        fullRoom_ = kMostWordCharacters - frame;
        const std::size_t first = std::min(firstWordLimit, kMostWordCharacters);
        firstRoom_ = first > frame ? first - frame : 0;
    }

    std::vector<std::string> Words()
    {
        Add(0, value_.size(), Cut::Words);
        Flush();
        return std::move(words_);
    }

private:
    std::size_t Room() const { return words_.empty() ? firstRoom_ : fullRoom_; }

    bool Fits(std::size_t bytes, std::size_t qLength, std::size_t room) const
    {
        return std::min(qLength, BLength(bytes)) <= room;
    }

    // Adds [begin, end) to the current word when it fits there.
    bool TryAdd(std::size_t begin, std::size_t end)
    {
        const std::size_t q = QLength(value_.substr(begin, end - begin), context_);
        const std::size_t bytes = (end_ - start_) + (end - begin);
        if (!Fits(bytes, qLength_ + q, Room()))
            return false;
        if (start_ == end_)
            start_ = begin;
        end_ = end;
        qLength_ += q;
        return true;
    }

    void Add(std::size_t begin, std::size_t end, Cut cut)
    {
        if (begin == end || TryAdd(begin, end))
            return;
        // Cutting the value into its words, or a word from the spaces after it, cuts no word;
        // a word or a character cluster is cut only when it is too long for any encoded word,
        // and then its first pieces fill what the current word has left.
        const bool fitsAWord = Fits(end - begin, QLength(value_.substr(begin, end - begin), context_), fullRoom_);
        if (cut == Cut::Words || cut == Cut::Spaces || (!fitsAWord && cut != Cut::None)) {
            AddPieces(begin, end, cut);
            return;
        }
        Flush();
        if (TryAdd(begin, end))
            return;
        // Only the first word can be too short for a piece that fits a word. In a phrase it
        // stays empty and the piece begins the next line, as readers drop white space before a
        // phrase; unstructured text keeps it (a reader would show it), so there the first word
        // takes the piece at the length of any other, its line the longer for it.
        if (context_ == WordContext::Text)
            firstRoom_ = fullRoom_;
        else
            words_.emplace_back();
        TryAdd(begin, end);
    }

    void AddPieces(std::size_t begin, std::size_t end, Cut cut)
    {
        const std::string_view text = value_.substr(0, end);
        switch (cut) {
        case Cut::Words:
            for (std::size_t at = begin; at < end;) {
                const std::size_t spaces = std::min(text.find(' ', at), end);
                const std::size_t next = std::min(text.find_first_not_of(' ', spaces), end);
                Add(at, next, Cut::Spaces);
                at = next;
            }
            break;
        case Cut::Spaces: {
            const std::size_t spaces = std::min(text.find(' ', begin), end);
            Add(begin, spaces, Cut::Clusters);
            Add(spaces, end, Cut::Characters);
            break;
        }
        case Cut::Clusters:
            for (std::size_t at = begin; at < end;) {
                const std::size_t length = std::min(ClusterLength(text, at, charset_), end - at);
                Add(at, at + length, Cut::Characters);
                at += length;
            }
            break;
        case Cut::Characters:
            for (std::size_t at = begin; at < end;) {
                const std::size_t length = std::min(CharacterLength(text, at, charset_), end - at);
                Add(at, at + length, Cut::None);
                at += length;
            }
            break;
        case Cut::None:
            break;
        }
    }

    void Flush()
    {
        if (start_ == end_)
            return;
        const std::string_view bytes = value_.substr(start_, end_ - start_);
        const bool q = qLength_ <= BLength(bytes.size());
        std::string word = std::string(kWordStart) + std::string(charset_) + (q ? "?Q?" : "?B?");
        word += q ? QEncoded(bytes, context_) : EncodeBase64(bytes);
        word += kWordEnd;
        words_.push_back(std::move(word));
        start_ = end_;
        qLength_ = 0;
    }

    std::string_view value_;
    WordContext context_;
    std::string_view charset_;
    std::size_t fullRoom_ = 0;
    std::size_t firstRoom_ = 0;
    std::vector<std::string> words_;
    // The part of the value that the current word holds, and its length in "Q".
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    std::size_t qLength_ = 0;
};

} // namespace

bool LooksLikeEncodedWord(std::string_view text)
{
    const std::size_t start = text.find(kWordStart);
    return start != std::string_view::npos && text.find(kWordEnd, start + kWordStart.size()) != std::string_view::npos;
}

std::vector<std::string> EncodeWords(std::string_view value, WordContext context, std::size_t firstWordLimit)
{
    return WordWriter(value, context, firstWordLimit).Words();
}

} // namespace mime
