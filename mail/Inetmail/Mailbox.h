#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mail {

// A mailbox as "MAIL FROM:<" and "RCPT TO:<" carry it (RFC 5321 4.1.2): a local part that is a
// dot-string or a quoted string, "@", and a domain or an address literal, no longer than RFC
// 5321 4.5.3.1 allows (64 octets of local part, 256 of path with its brackets). RFC 6531 widens
// the atoms, the quoted text and the domain's labels to UTF-8; such a mailbox goes only to a
// server that offers SMTPUTF8.
//
// Stricter than the grammar where it is loose: of the address literals only IPv4 and IPv6 are
// taken, the one tag registered, since a general literal may hold "<" and ">"; no UTF-8 control
// or space character is taken anywhere.
class Mailbox {
public:
    // Nothing when the text is not a mailbox.
    static std::optional<Mailbox> Parse(std::string_view text);

    const std::string& Text() const { return text_; }
    // As written: a quoted local part keeps its quotes and escapes.
    std::string_view LocalPart() const { return std::string_view(text_).substr(0, at_); }
    // The domain, or the address literal with its brackets.
    std::string_view Domain() const { return std::string_view(text_).substr(at_ + 1); }
    bool NeedsSmtpUtf8() const { return utf8_; }

    static constexpr std::size_t kMostLocalPart = 64;
    // The path's 256 octets less its "<" and ">".
    static constexpr std::size_t kMostMailbox = 254;

private:
    Mailbox(std::string_view text, std::size_t at, bool utf8) : text_(text), at_(at), utf8_(utf8) {}

    std::string text_;
    std::size_t at_;
    bool utf8_;
};

} // namespace mail
