#pragma once

#include "platform/component/Component.h"

#include <functional>
#include <string>
#include <string_view>

// The mail sender's commands, progress codes and failure codes, and the events that carry them.
namespace mail {

using platform::component::TComponent;

// Written into SendMail's Action as a command; never kept.
enum class TMailAction { None = 0, Send_Mail = 1, Cancel_SendMail = 2 };

// Progress codes, each raised with a text (its meaning is given beside each code).
enum SendMailInfo : int {
    Info_Connected = 0,          // the server's dotted address
    Info_Reply = 1,              // one reply line, without its CR LF
    Info_Sending = 2,            // the text about to be handed to the socket
    Info_Disconnected = 3,       // empty
    Info_MailSent = 4,           // empty
    Info_AttachmentBegin = 5,    // the file's path
    Info_AttachmentSize = 6,     // its size in bytes, decimal
    Info_AttachmentProgress = 7, // file bytes encoded so far, decimal
    Info_RecipientRejected = 8,  // the mailbox last announced
    Info_Recipient = 9,          // the mailbox just announced
    Info_BodySize = 10,          // the body's length in bytes, decimal
    Info_BodyProgress = 11,      // bytes of feed text, then of the body, sent so far
    Info_AttachmentFailed = 12,  // the attachment's entry
    Info_Busy = 13,              // empty
    Info_Resolved = 14,          // the address found, dotted
    Info_Resolving = 15,         // the host name
    Info_TlsStarted = 16,        // the protocol and cipher, "TLSv1.3 TLS_AES_256_GCM_SHA384"
    Info_LoggedIn = 17,          // the user name the server took
};

// Failure codes, each raised with its text.
enum SendMailError : int {
    Error_None = 0,
    Error_WinsockInit = 1,
    Error_NetworkDown = 2,
    Error_InvalidAddress = 3,
    Error_Internal = 4,
    Error_General = 5,
    Error_ConnectionAborted = 6,
    Error_ConnectionReset = 7,
    Error_Timeout = 8,
    Error_OutOfSockets = 9,
    Error_NetworkUnreachable = 10,
    Error_AddressNotAvailable = 11,
    Error_ConnectionRefused = 12,
    Error_UnexpectedResponse = 13,
    Error_Cancelled = 14, // names a send that the application cancelled; never raised
    Error_Other = 15,
    Error_ResolveFailed = 16,
    Error_PrematureDisconnect = 17,
    // No recipient given; a sender or recipient that is no mailbox, or one in UTF-8 for a
    // server without SMTPUTF8; or the server refused each recipient, with its last refusal.
    Error_NoRecipients = 18,
    Error_HostUnreachable = 19,
    Error_TlsNotOffered = 20,         // STARTTLS was asked for and the server does not offer it
    Error_TlsFailed = 21,             // the TLS handshake or a record failed, or STARTTLS was refused
    Error_CertificateUntrusted = 22,  // the server's certificate is not trusted: see ServerCertificate
    Error_LoginRefused = 23,          // the server refused the user name or password: its reply
    Error_LoginNotOffered = 24,       // the server offers neither AUTH PLAIN nor AUTH LOGIN
    Error_LoginNeedsEncryption = 25,  // a user name is set but the connection is not encrypted
    // The ready message cannot be sent as it stands, or holds 8-bit text that the server does
    // not offer to take: why.
    Error_MessageUnsendable = 26,
};

// The command that the reply awaited answers: what a refusal of the server refused.
enum class TAwaitedReply {
    None = 0,  // no reply is awaited: before the connection, or during the TLS handshake
    Greeting,  // the server's greeting
    Hello,     // EHLO or HELO
    StartTls,
    Login,     // AUTH, or a step of its exchange
    Sender,    // MAIL FROM
    Recipient, // RCPT TO
    Data,      // DATA
    Message,   // the "." that ends the message
    Quit,
};

// How the connection to the server is protected.
enum class TSecurity {
    None = 0,     // plain text, as on port 25
    StartTls = 1, // plain text until STARTTLS, which the server must offer (port 587)
    Tls = 2,      // TLS from the first byte (port 465)
};

// The codes' names as written in code ("Info_Reply"); empty for a number that names no code.
std::string_view InfoName(SendMailInfo info);
std::string_view ErrorName(SendMailError error);

// The text is passed as a constant reference: the handler gets its own view of it and cannot
// change the component's, as with a copy, without a copy per line sent.
using TSendMailInfoEvent = std::function<void(TComponent* Sender, SendMailInfo info, const std::string& addinfo)>;
using TSendMailErrorEvent = std::function<void(TComponent* Sender, SendMailError error, const std::string& addinfo)>;
// The handler fills `data` in.
using TSendMailEvent = std::function<void(TComponent* Sender, std::string& data)>;

} // namespace mail
