#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What mailsend's command line asks for. Texts are kept in UTF-8, as the mail sender takes them
// (an argument whose bytes are not UTF-8 is taken for Windows-1252); paths are kept as the bytes
// they were given as.
namespace tools::mailsend {

struct Options {
    std::string server;
    std::uint16_t port = 25;
    std::string fromAddress;
    std::string fromName;
    std::string toAddress;
    std::string toName;
    // Recipient entries: "mailbox" or "mailbox|name".
    std::vector<std::string> listTo;
    std::vector<std::string> listCc;
    std::vector<std::string> listBcc;
    std::string subject;
    // The file whose lines are the message text, "-" for standard input; none gives a message
    // without text.
    std::optional<std::string> bodyPath;
    // The file of a ready message sent as it stands, "-" for standard input; none for a message
    // laid out from the options. -t without --message reads it from standard input.
    std::optional<std::string> messagePath;
    // -t: the mailboxes of the message's To, Cc and Bcc fields are recipients too.
    bool recipientsFromMessage = false;
    std::vector<std::string> attachments;
    std::vector<std::string> headers;
    // Whole seconds; 0 is no limit.
    std::int32_t timeoutConnect = 0;
    std::int32_t timeoutLookup = 0;
    // The longest wait for a reply (twice that after the message), as RFC 5321 asks.
    std::int32_t timeoutDialogue = 300;
    bool quiet = false;
    // Submission to a provider: how the connection is protected, and the login.
    enum class Security { None, StartTls, Tls };
    Security security = Security::None;
    // In UTF-8, as given: a login is not a text of the message.
    std::string user;
    // The file whose first line is the password; never the password itself on the command line.
    std::optional<std::string> passwordPath;
    // The SHA-256 of a certificate to take although the system's trust store does not vouch for it.
    std::string trustFingerprint;
};

struct ParsedArguments {
    enum class Outcome { Send, Help, Version, Invalid };

    Outcome outcome = Outcome::Invalid;
    Options options;
    // Why the arguments are invalid, in UTF-8, one line without a line end.
    std::string message;
};

// Parses the arguments that follow the program's name. Touches no file: whether the body file
// can be read is found out when it is read. An argument that is a mailbox and no option is a
// further recipient, as sendmail's callers give them; -f is --from, and -i and -oi are taken
// and change nothing, since an input ends only at its end.
ParsedArguments ParseArguments(const std::vector<std::string>& arguments);

// The usage text, several lines, each ending in "\n".
std::string_view UsageText();

} // namespace tools::mailsend
