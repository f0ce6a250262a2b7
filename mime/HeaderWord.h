#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Header values that a 7-bit transport carries and a reader shows as they were meant: text
// with 8-bit characters as encoded words (RFC 2047), display names as phrases (RFC 5322),
// and long values folded onto continuation lines.
namespace mime {

// A value in the pieces that folding may put on lines of their own; the pieces stand apart by
// white space, which a reader drops between two encoded words.
using HeaderPieces = std::vector<std::string>;

// RFC 2047, section 2: a line that holds an encoded word is at most 76 characters long.
inline constexpr std::size_t kMostEncodedLineCharacters = 76;

// Unstructured text, such as a subject. A value with no byte above 126 comes back unchanged,
// as one piece (control characters alone cause no encoding), unless a reader would take part
// of it for an encoded word (LooksLikeEncodedWord). Otherwise the whole value becomes encoded
// words (EncodeWords, in the context of text), labelled with the charset of its bytes
// (CharsetOf). `headLength` characters stand before the first piece on its line, and the
// first word is short enough to keep that line within 76 characters.
HeaderPieces EncodeHeaderWord(std::string_view value, std::size_t headLength = 0);

// A display name, as the phrase before "<mailbox>". Atoms joined by single spaces stand as
// they are; other ASCII text becomes a quoted-string, with "\" before each "\" and "\"";
// a name with a byte above 126 or a control character other than tab, CR and LF, or one that
// a reader would take for an encoded word, becomes encoded words, each a whole atom of the
// phrase, in "Q" restricted to the characters that RFC 2047 (section 5, rule 3) allows there:
// letters, digits and "!*+-/". An empty name is one empty piece. `headLength` as for
// EncodeHeaderWord.
HeaderPieces EncodeDisplayName(std::string_view name, std::size_t headLength = 0);

// "name <address>" as pieces: the name a phrase, then `angleAddress` ("<...>") after a
// space, or on a continuation line of its own when it would take a line of encoded words
// past 76 characters (with `tailLength` more characters, a comma say, after it). An empty
// name gives the angle address alone.
HeaderPieces NamedMailbox(std::string_view name, std::string_view angleAddress, std::size_t headLength,
                          std::size_t tailLength);

// `text` as a quoted-string (RFC 5322, section 3.2.4): "\" before each "\" and "\"".
std::string QuotedString(std::string_view text);

// The lines of a field: `head` and the first piece, every further piece on a continuation
// line of its own (a space, then the piece), and `tail` at the end of the last line.
std::vector<std::string> FoldHeader(std::string_view head, const HeaderPieces& pieces, std::string_view tail);

// An extra header line "name: value": the name part up to and including its first ": ", and
// of the value its first 999 characters, ending where they end; a line without ": " comes back
// unchanged. A value with no byte above 126 and nothing a reader would decode stays as
// written, on one line. Otherwise the value of an address field (From, To, Reply-To and the
// others of RFC 5322) keeps its addresses and has each display name that needs it encoded as
// a phrase; any other value is encoded as text. The result is the lines of the folded field.
std::vector<std::string> EncodeHeaderLine(std::string_view line);

} // namespace mime
