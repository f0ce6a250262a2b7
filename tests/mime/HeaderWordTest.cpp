// Header values as a reader must get them back: encoded words of the right charset and length,
// display names as phrases, address fields whose addresses stay as written, folded lines.
#include "mime/Charset.h"
#include "mime/EncodedWords.h"
#include "mime/HeaderWord.h"

#include <gmock/gmock.h>

#include <regex>
#include <string>

namespace mime {
namespace {

using testing::ElementsAre;

TEST(CharsetTest, TheLabelFollowsTheBytes)
{
    const struct {
        std::string text;
        std::string charset;
    } cases[] = {
        {"", "us-ascii"},
        {"plain text\t~\r\n", "us-ascii"},
        {std::string("\x00\x7F", 2), "us-ascii"},
        {"Gr\xC3\xBC\xC3\x9F" "e", "utf-8"},
        {"\xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBF \xF4\x8F\xBF\xBF", "utf-8"},
        {"Gr\xFC\xDF" "e", "ISO-8859-1"},
        {"5 \x80", "windows-1252"},
        {"\xA0\xFF", "ISO-8859-1"},
        // Well-formed only in part: the whole text is no UTF-8, and its C1 byte counts.
        {"\xC3\x80 \xFF", "windows-1252"},
        // Overlong forms, a surrogate, a value above U+10FFFF, a cut sequence: not UTF-8.
        {"\xC0\xAF", "ISO-8859-1"},
        {"\xE0\x80\xAF", "windows-1252"},
        {"\xED\xA0\x80", "windows-1252"},
        {"\xF4\x90\x80\x80", "windows-1252"},
        {"caf\xC3", "ISO-8859-1"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(CharsetOf(row.text), row.charset) << row.text;
}

TEST(EncodedWordsTest, EachWordIsTheShorterOfBAndQInItsContext)
{
    const struct {
        std::string value;
        WordContext context;
        std::string word;
    } cases[] = {
        // Q on a tie, B where it is shorter.
        {"Zo\xC3\xAB", WordContext::Text, "=?utf-8?Q?Zo=C3=AB?="},
        {"K\xC3\xB6ln", WordContext::Text, "=?utf-8?B?S8O2bG4=?="},
        {"caf\xC3\xA9 au lait", WordContext::Text, "=?utf-8?Q?caf=C3=A9_au_lait?="},
        {"\xCE\x95\xCE\xBB\xCE\xAD\xCE\xBD\xCE\xB7", WordContext::Text, "=?utf-8?B?zpXOu86tzr3Otw==?="},
        {"Gr\xFC\xDF" "e", WordContext::Text, "=?ISO-8859-1?B?R3L832U=?="},
        {"\xC4_b?", WordContext::Text, "=?ISO-8859-1?B?xF9iPw==?="},
        {"abcdefghijklmnopqrst_=?\xE9", WordContext::Text, "=?ISO-8859-1?Q?abcdefghijklmnopqrst=5F=3D=3F=E9?="},
        {"5 \x80 (net)", WordContext::Text, "=?windows-1252?Q?5_=80_(net)?="},
        // Inside a phrase only letters, digits and "!*+-/" stand for themselves, which can
        // make B the shorter.
        {"a!*+-/b\xE9", WordContext::Phrase, "=?ISO-8859-1?Q?a!*+-/b=E9?="},
        {"a.b.c.d\xE9", WordContext::Text, "=?ISO-8859-1?Q?a.b.c.d=E9?="},
        {"a.b.c.d\xE9", WordContext::Phrase, "=?ISO-8859-1?B?YS5iLmMuZOk=?="},
        {" J\xF6rg (Ops), <x@y.z>; \"q\": ", WordContext::Phrase, "=?ISO-8859-1?B?IEr2cmcgKE9wcyksIDx4QHkuej47ICJxIjog?="},
        // ASCII that a reader would decode.
        {"=?utf-8?q?not?=", WordContext::Text, "=?us-ascii?B?PT91dGYtOD9xP25vdD89?="},
        // A word of exactly the 75 characters that RFC 2047 allows one.
        {std::string(55, 'a') + "\xE9", WordContext::Text, "=?ISO-8859-1?Q?" + std::string(55, 'a') + "=E9?="},
    };
    for (const auto& row : cases)
        EXPECT_THAT(EncodeWords(row.value, row.context), ElementsAre(row.word)) << row.value;
    // One character more is a second word.
    EXPECT_EQ(EncodeWords(std::string(56, 'a') + "\xE9", WordContext::Text).size(), 2u);
    EXPECT_THAT(EncodeWords("", WordContext::Text), testing::IsEmpty());
}

TEST(EncodedWordsTest, TextThatReadersWouldDecodeIsSeen)
{
    for (const char* text : {"=?utf-8?q?not?=", "Hi=?x?q?y?=there", "a =?b?= c", "=?a?="})
        EXPECT_TRUE(LooksLikeEncodedWord(text)) << text;
    for (const char* text : {"plain", "a=?b", "what?= =?", "=?=", "?= =?", ""})
        EXPECT_FALSE(LooksLikeEncodedWord(text)) << text;
}

// What a word stands for: its charset and its text, decoded from B or Q.
struct DecodedWord {
    std::string charset;
    std::string text;
};

DecodedWord Decode(const std::string& word)
{
    static const std::regex form(R"(=\?([^?]+)\?([BQ])\?([^?]+)\?=)");
    std::smatch match;
    if (!std::regex_match(word, match, form)) {
        ADD_FAILURE() << "no encoded word: " << word;
        return {};
    }
    const std::string payload = match[3];
    std::string text;
    if (match[2] == "Q") {
        for (std::size_t i = 0; i < payload.size(); ++i) {
            if (payload[i] == '_')
                text += ' ';
            else if (payload[i] == '=' && i + 2 < payload.size())
                text += static_cast<char>(std::stoi(payload.substr(i + 1, 2), nullptr, 16)), i += 2;
            else
                text += payload[i];
        }
    } else {
        const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        unsigned bits = 0;
        int count = 0;
        for (const char c : payload) {
            if (c == '=')
                break;
            bits = (bits << 6) | static_cast<unsigned>(alphabet.find(c));
            if ((count += 6) >= 8)
                text += static_cast<char>((bits >> (count -= 8)) & 0xFF);
        }
    }
    return {match[1], text};
}

// The words' texts, each checked for its length and its label.
std::vector<std::string> Texts(const std::vector<std::string>& words, const std::string& charset)
{
    std::vector<std::string> texts;
    for (const std::string& word : words) {
        EXPECT_LE(word.size(), 75u) << word;
        const DecodedWord decoded = Decode(word);
        EXPECT_EQ(decoded.charset, charset) << word;
        texts.push_back(decoded.text);
    }
    return texts;
}

std::string Joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts)
        all += text;
    return all;
}

TEST(EncodedWordsTest, NamesSplitAtTheirSpacesWithEachSpaceInsideAWord)
{
    // Readers drop the white space between two encoded words: a space that belongs to the
    // text is the last character of a word, and no word of the text is cut.
    const std::string names[] = {
        "Александра Константинопольская",
        "Ελένη Παπαδοπούλου Ελένη Παπαδοπούλου Ελένη Παπαδοπούλου",
        "東京都千代田区丸の内一丁目 山田太郎 東京都千代田区丸の内一丁目",
        "محمد بن عبد الله بن عبد المطلب الأنصاري",
        "Maximilian Müller-Lüdenscheidt Straßenbahnhaltestelle Größenwahn",
        "a  b \xCE\xB1  ",
        "  Ελένη",
    };
    for (const std::string& name : names) {
        for (const WordContext context : {WordContext::Text, WordContext::Phrase}) {
            SCOPED_TRACE(name);
            const std::vector<std::string> texts = Texts(EncodeWords(name, context), "utf-8");
            EXPECT_EQ(Joined(texts), name);
            std::size_t at = 0;
            for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
                at += texts[i].size();
                EXPECT_TRUE(name[at - 1] == ' ' || name[at] == ' ') << "cut at " << at;
            }
        }
    }
    EXPECT_THAT(EncodeWords("Александра Константинопольская", WordContext::Phrase),
                ElementsAre("=?utf-8?B?0JDQu9C10LrRgdCw0L3QtNGA0LAg?=",
                            "=?utf-8?B?0JrQvtC90YHRgtCw0L3RgtC40L3QvtC/0L7Qu9GM0YHQutCw0Y8=?="));
}

TEST(EncodedWordsTest, WordsTooLongForOneAreCutBetweenWhatReadersDrawApart)
{
    const std::string family = "👩‍👩‍👧‍👦";
    const std::string flags = "🇩🇪🇫🇷🇬🇷🇯🇵🇺🇦🇪🇸🇮🇹🇵🇱🇨🇿🇳🇴";
    const std::string accented = [] {
        std::string text;
        for (int i = 0; i < 30; ++i)
            text += "e\xCC\x81"; // e and a combining acute accent
        return text;
    }();
    const struct {
        std::string value;
        std::string cluster;
    } cases[] = {
        {family + family + family + family + family + family, family},
        {flags, ""},
        {accented, "e\xCC\x81"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.value);
        const std::vector<std::string> texts = Texts(EncodeWords(row.value, WordContext::Text), "utf-8");
        EXPECT_GT(texts.size(), 1u);
        EXPECT_EQ(Joined(texts), row.value);
        for (const std::string& text : texts) {
            if (!row.cluster.empty()) {
                EXPECT_EQ(text.size() % row.cluster.size(), 0u) << text;
                EXPECT_TRUE(text.starts_with(row.cluster)) << text;
            } else {
                EXPECT_EQ(text.size() % 8, 0u) << "a flag is two regional indicators: " << text;
            }
        }
    }

    // A cluster longer than any word is cut between its characters, never inside one.
    std::string marks = "a";
    for (int i = 0; i < 40; ++i)
        marks += "\xCC\x81";
    const std::vector<std::string> texts = Texts(EncodeWords(marks, WordContext::Text), "utf-8");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(Joined(texts), marks);
    EXPECT_TRUE(texts[1].starts_with("\xCC\x81")) << texts[1];

    // Single-byte text is cut between bytes, each word as full as B allows.
    const std::vector<std::string> latin = EncodeWords(std::string(100, '\xE9'), WordContext::Text);
    EXPECT_THAT(Texts(latin, "ISO-8859-1"), ElementsAre(std::string(42, '\xE9'), std::string(42, '\xE9'),
                                                        std::string(16, '\xE9')));
}

TEST(EncodedWordsTest, AFirstWordTooShortForAWordOfTheTextStartsNoCut)
{
    // 20 letters of two bytes fit one word of 75 characters but not a first word of 60.
    const std::string word = "Константинопольскаяя";
    const std::string alone = "=?utf-8?B?0JrQvtC90YHRgtCw0L3RgtC40L3QvtC/0L7Qu9GM0YHQutCw0Y/Rjw==?=";
    // A phrase begins on the next line, where readers drop the white space before it.
    EXPECT_THAT(EncodeWords(word, WordContext::Phrase, 60), ElementsAre("", alone));
    // Unstructured text keeps that white space, so its first line takes the longer word.
    EXPECT_THAT(EncodeWords(word, WordContext::Text, 60), ElementsAre(alone));
    // A word that must be cut anyway begins on the first line.
    const std::vector<std::string> cut = EncodeWords(word + word + word, WordContext::Phrase, 30);
    ASSERT_GE(cut.size(), 2u);
    EXPECT_LE(cut[0].size(), 30u);
    EXPECT_EQ(Joined(Texts(cut, "utf-8")), word + word + word);
}

TEST(HeaderWordTest, TextIsEncodedOnlyWhereAReaderWouldNotShowItAsTyped)
{
    EXPECT_THAT(EncodeHeaderWord("Hello world"), ElementsAre("Hello world"));
    EXPECT_THAT(EncodeHeaderWord("tab\there ~ a=?b"), ElementsAre("tab\there ~ a=?b"));
    EXPECT_THAT(EncodeHeaderWord(""), ElementsAre(""));
    EXPECT_THAT(EncodeHeaderWord("Gr\xFC\xDF" "e"), ElementsAre("=?ISO-8859-1?B?R3L832U=?="));
    EXPECT_THAT(EncodeHeaderWord("=?utf-8?q?not?="), ElementsAre("=?us-ascii?B?PT91dGYtOD9xP25vdD89?="));
}

TEST(HeaderWordTest, DisplayNamesArePhrases)
{
    const struct {
        std::string name;
        std::vector<std::string> pieces;
    } cases[] = {
        {"", {""}},
        {"Plain Name", {"Plain Name"}},
        {"O'Brien-Smith", {"O'Brien-Smith"}},
        {"Smith, John", {"\"Smith, John\""}},
        {"a@b", {"\"a@b\""}},
        {"John Q. Public", {"\"John Q. Public\""}},
        {"Eve <x>", {"\"Eve <x>\""}},
        {"say \"hi\" \\o/", {"\"say \\\"hi\\\" \\\\o/\""}},
        {" padded  name ", {"\" padded  name \""}},
        {"tab\there", {"\"tab\there\""}},
        {"J\xF6rg (Ops)", {"=?ISO-8859-1?Q?J=F6rg_=28Ops=29?="}},
        {"Zo\xC3\xAB", {"=?utf-8?Q?Zo=C3=AB?="}},
        {"bell\x07", {"=?us-ascii?Q?bell=07?="}},
        // Readers decode an encoded word even as an atom or in quotes: such a name is encoded.
        {"=?utf-8?q?not?=", {"=?us-ascii?B?PT91dGYtOD9xP25vdD89?="}},
        {"Hi =?x?q?y?= there", {"=?us-ascii?B?SGkgPT94P3E/eT89IHRoZXJl?="}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(EncodeDisplayName(row.name), row.pieces) << row.name;
}

TEST(HeaderWordTest, FoldingPutsEachFurtherPieceOnAContinuationLine)
{
    EXPECT_THAT(FoldHeader("Subject: ", {"one"}, ""), ElementsAre("Subject: one"));
    EXPECT_THAT(FoldHeader("To: ", {"a", "b", "c <x@y>"}, ","), ElementsAre("To: a", " b", " c <x@y>,"));
    EXPECT_THAT(FoldHeader("X: ", {}, "!"), ElementsAre("X: !"));
}

TEST(HeaderWordTest, ExtraLinesKeepTheirAddressesAndEncodeTheRest)
{
    const struct {
        std::string line;
        std::vector<std::string> lines;
    } cases[] = {
        // A value ends where its text ends.
        {"Subject: Hello world", {"Subject: Hello world"}},
        {"Subject: Gr\xFC\xDF" "e", {"Subject: =?ISO-8859-1?B?R3L832U=?="}},
        {"Subject: ", {"Subject: "}},
        {"Subject: =?utf-8?q?not?=", {"Subject: =?us-ascii?B?PT91dGYtOD9xP25vdD89?="}},
        {"X-Flag:yes", {"X-Flag:yes"}},
        {"", {""}},
        {"X-Flag:yes: \xE9", {"X-Flag:yes: =?ISO-8859-1?Q?=E9?="}},
        {"Subject: a: \xE9", {"Subject: =?ISO-8859-1?Q?a:_=E9?="}},
        {"Keywords:  \xE9", {"Keywords: =?ISO-8859-1?Q?_=E9?="}},
        {"\xE9: \xE9", {"\xE9: =?ISO-8859-1?Q?=E9?="}},
        // Address fields: the display name becomes a phrase, the address is never encoded.
        {"Reply-To: J\xF6rg <me@example.org>", {"Reply-To: =?ISO-8859-1?Q?J=F6rg?= <me@example.org>"}},
        {"reply-to: \"M\xFCller, J.\" <j@x.org>", {"reply-to: =?ISO-8859-1?Q?M=FCller=2C_J=2E?= <j@x.org>"}},
        {"Reply-To: \"Smith, John\" <s@x.org>, J\xF6rg <j@x.org>, plain@x.org",
         {"Reply-To: \"Smith, John\" <s@x.org>,", " =?ISO-8859-1?Q?J=F6rg?= <j@x.org>,", " plain@x.org"}},
        {"Reply-To: plain@x.org", {"Reply-To: plain@x.org"}},
        {"Reply-To: =?utf-8?q?x?= <x@y.org>", {"Reply-To: =?us-ascii?B?PT91dGYtOD9xP3g/PQ==?= <x@y.org>"}},
        // An 8-bit address has nothing a reader could decode it from: it stays as written.
        {"Reply-To: j\xF6rg@x.org", {"Reply-To: j\xF6rg@x.org"}},
        {"Resent-Cc: Zo\xC3\xAB <z@x.org>", {"Resent-Cc: =?utf-8?Q?Zo=C3=AB?= <z@x.org>"}},
        {"Comments: J\xF6rg <me@example.org>", {"Comments: =?ISO-8859-1?Q?J=F6rg_<me@example.org>?="}},
        // A name of several words keeps each line within 76 characters; the address that
        // would not fit after the last word goes on a line of its own. A word too long for
        // any encoded word is cut, its first part filling the first.
        {"Reply-To: J\xF6rg " + std::string(97, 'w') + " <me@example.org>",
         {"Reply-To: =?ISO-8859-1?Q?J=F6rg_" + std::string(42, 'w') + "?=",
          " =?ISO-8859-1?Q?" + std::string(55, 'w') + "?=", " <me@example.org>"}},
        {"Reply-To: J\xF6rg " + std::string(80, 'w') + " <me@example.org>",
         {"Reply-To: =?ISO-8859-1?Q?J=F6rg_" + std::string(42, 'w') + "?=",
          " =?ISO-8859-1?Q?" + std::string(38, 'w') + "?= <me@example.org>"}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(EncodeHeaderLine(row.line), row.lines) << row.line;
}

TEST(HeaderWordTest, LongValuesFoldIntoShortLines)
{
    const std::string subject = "Ελένη Παπαδοπούλου, Александра Константинопольская, 東京都千代田区丸の内一丁目";
    std::string long_subject;
    for (int i = 0; i < 8; ++i)
        long_subject += subject + " ";
    const std::vector<std::string> lines = EncodeHeaderLine("Subject: " + long_subject);
    ASSERT_GT(lines.size(), 10u);
    EXPECT_TRUE(lines.front().starts_with("Subject: =?utf-8?")) << lines.front();
    std::vector<std::string> words;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 76u) << lines[i];
        const std::string word = i == 0 ? lines[i].substr(9) : lines[i].substr(1);
        EXPECT_EQ(lines[i].substr(0, lines[i].size() - word.size()), i == 0 ? "Subject: " : " ");
        words.push_back(word);
    }
    EXPECT_EQ(Joined(Texts(words, "utf-8")), long_subject);
}

TEST(HeaderWordTest, LineKeepsTheFirst999CharactersOfItsValue)
{
    const std::string plain = std::string(999, 'a');
    EXPECT_THAT(EncodeHeaderLine("Subject: " + plain + "bcd"), ElementsAre("Subject: " + plain));
    EXPECT_THAT(EncodeHeaderLine("Subject: " + plain), ElementsAre("Subject: " + plain));

    // The cut comes before encoding: a byte above 126 after the first 999 causes none.
    EXPECT_THAT(EncodeHeaderLine("Subject: " + plain + "\xE9"), ElementsAre("Subject: " + plain));
    const std::vector<std::string> lines = EncodeHeaderLine("Subject: " + std::string(998, 'a') + "\xE9\xE9");
    EXPECT_TRUE(lines.back().ends_with("a=E9?=")) << lines.back();

    // UTF-8 characters are counted whole, so that the cut leaves no part of one (which would
    // make the value Windows-1252).
    std::vector<std::string> words = EncodeHeaderLine("Subject: " + std::string(998, 'a') + "şş");
    EXPECT_TRUE(words.front().starts_with("Subject: =?utf-8?Q?")) << words.front();
    words.front().erase(0, 9);
    for (std::string& word : words)
        word.erase(0, word.find_first_not_of(' '));
    EXPECT_EQ(Joined(Texts(words, "utf-8")), std::string(998, 'a') + "ş");
}

} // namespace
} // namespace mime
