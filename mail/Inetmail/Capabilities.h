#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

// What a server's reply to EHLO offers (RFC 5321 4.1.1.1), as far as the sender uses it:
// STARTTLS (RFC 3207), the AUTH mechanisms (RFC 4954), SIZE (RFC 1870), SMTPUTF8 (RFC 6531) and
// 8BITMIME (RFC 6152).
struct Capabilities {
    bool StartTls = false;
    // Message text with 8-bit bytes is taken.
    bool EightBitMime = false;
    // Mailboxes in UTF-8 are taken.
    bool SmtpUtf8 = false;
    // Upper case, in the server's order, each once.
    std::vector<std::string> AuthMechanisms;
    bool Size = false;
    // The largest message the server takes; 0 when it names no limit.
    std::uint64_t SizeLimit = 0;

    bool OffersAuth(std::string_view mechanism) const;
};

// Reads one line of an EHLO reply ("250-STARTTLS", "250 AUTH PLAIN LOGIN") into `capabilities`.
// The first line of the reply names the server, not an extension: `firstLine` says it is that
// one. Lines that are not "250" replies, unknown keywords and malformed values are passed over;
// the old "AUTH=" form that some servers still send is read as AUTH.
void ReadCapabilityLine(std::string_view line, bool firstLine, Capabilities& capabilities);

// A SASL mechanism's name as RFC 4422 3.1 writes it: 1 to 20 letters, digits, "-" and "_".
// Letters of either case are taken, as servers send them.
bool IsMechanismName(std::string_view name);

} // namespace mail
