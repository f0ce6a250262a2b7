#pragma once

#include <optional>
#include <string>
#include <string_view>

// What a ban is for: a sender's address or a whole domain, checked once where it enters (the
// address box, the command line) for the client whose rule it becomes. No writer sees raw text:
// each takes a BanAddress, which only CheckBan makes.
namespace gorvane::rules {

// The mail clients whose rules Gorvane writes, in the main window's order.
enum class BanClient { Pegasus, Eudora, Netscape, Thunderbird, Sieve };

enum class BanKind {
    Address, // local@domain.tld: that sender
    Domain,  // @domain.tld or domain.tld: every sender there
    Text,    // anything else: every sender whose address contains it; asked about first
};

// Why a text can be no ban for a client. The texts a person reads are the program's
// (app/ban/BanText.h).
enum class BanRefusal {
    Empty,                // nothing but white space
    NotUtf8,              // bytes that are no text
    ControlCharacter,     // a line break, a tab, NUL, the end-of-file mark, ... inside it
    Quote,                // a double quote, which every format uses to end a value
    TooLong,              // longer than any mail address
    TooLongForPegasus,    // longer than Pegasus Mail's address field
    NotInCodePage,        // a character that a Windows-1252 rule file can't hold
    NetscapeSeparator,    // ")" or ",", which end the term of a Netscape condition
    NetscapeBackslash,    // Netscape takes a backslash with the character after it
    TrailingBackslash,    // Thunderbird would take the closing quote as an escaped one
    SieveNeedsAddress,    // the Sieve block compares whole addresses
};

// The longest address a mail path carries (RFC 5321, 4.5.3.1.3: 256 octets with its brackets),
// and the characters Pegasus Mail's rule field holds.
inline constexpr std::size_t kMaxBanCharacters = 254;
inline constexpr std::size_t kMaxPegasusBanCharacters = 90;

class BanAddress {
public:
    BanKind Kind() const { return kind_; }
    BanClient Client() const { return client_; }
    // What the rule matches, in UTF-8: the address, "@" and the domain, or the text.
    const std::string& Text() const { return text_; }
    // The domain of a Domain ban, without its "@"; empty for the other kinds.
    std::string Domain() const;
    // The rule's text in Windows-1252, for the clients whose files hold that code page. Throws
    // platform::Error for a value checked for a client that takes UTF-8.
    const std::string& Windows1252() const;

private:
    friend struct BanCheck CheckBan(std::string_view typed, BanClient client);
    BanAddress() = default;

    BanKind kind_ = BanKind::Text;
    BanClient client_ = BanClient::Pegasus;
    std::string text_;
    std::optional<std::string> windows1252_;
};

struct BanCheck {
    std::optional<BanAddress> ban; // set when the text can be a ban
    BanRefusal refusal = BanRefusal::Empty;
    // The character at fault, as a message names it: "\"é\" (U+00E9)", "U+0009", "byte 0xFF";
    // or, for the lengths, the number of characters.
    std::string detail;
};

// Trims spaces, tabs and line breaks around `typed` (UTF-8), then classifies it and checks it
// against what every format and the client's own can hold.
BanCheck CheckBan(std::string_view typed, BanClient client);

} // namespace gorvane::rules
