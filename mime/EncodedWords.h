#pragma once

#include <string>
#include <string_view>
#include <vector>

// Encoded words (RFC 2047, sections 2 to 5), each "=?charset?Q?...?=" or "=?charset?B?...?="
// at most 75 characters long, the charset that of the value's bytes.
namespace mime {

enum class WordContext {
    // Unstructured text: in "Q", the printable bytes other than "=", "?" and "_" stand for
    // themselves.
    Text,
    // Inside a phrase (section 5, rule 3): only letters, digits and "!*+-/" do.
    Phrase,
};

inline constexpr std::size_t kMostWordCharacters = 75;

// True when a reader could take part of `text` for an encoded word and show what it
// decodes to: a "=?" with a "?=" after it. Such text is encoded, so that it reads as typed.
bool LooksLikeEncodedWord(std::string_view text);

// The whole value as as many words as it takes, in order. Readers drop the white space
// between two encoded words, so every space of the value stands inside a word; each word is
// "B" or "Q", whichever is shorter (on a tie "Q", which stays readable). A word of the value
// (what stands between its spaces) that fits one encoded word is never split between two; a
// longer one is split between characters that a reader draws apart (ClusterLength), and only
// where no such cut fits, between characters (a UTF-8 sequence is never split). In "Q" a
// space is "_" and every byte that does not stand for itself is "=" and two upper-case
// hexadecimal digits. The first word has at most `firstWordLimit` characters, the others at
// most 75; the first word is empty when what must begin it does not fit. An empty value
// gives no word.
std::vector<std::string> EncodeWords(std::string_view value, WordContext context,
                                     std::size_t firstWordLimit = kMostWordCharacters);

} // namespace mime
