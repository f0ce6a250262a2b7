#include "app/notify/SieveErrorBox.h"

#include <QCoreApplication>

namespace gorvane::notify {

using mail::sieve::SieveError;

const SendErrorBox& SieveErrorBoxFor(SieveError error)
{
    static constexpr SendErrorBox kNetwork{
        "Sieve Connection Error",
        "Gorvane could not reach the Sieve service of your mail server. Check the server and port in Options, Sieve...",
        true};
    static constexpr SendErrorBox kTimeout{"Sieve Timeout Error",
                                           "The Sieve service of your mail server did not answer in time.", true};
    static constexpr SendErrorBox kTlsNotOffered{
        "TLS Not Offered Error",
        "The Sieve service does not offer STARTTLS, so your user name and password were not sent. Check the port and "
        "the security in Options, Sieve...; someone between you and the server may also have taken STARTTLS out of its "
        "reply."};
    static constexpr SendErrorBox kTlsFailed{"TLS Error",
                                             "The encrypted connection to the Sieve service could not be made.", true};
    static constexpr SendErrorBox kCertificateUntrusted{
        "Certificate Not Trusted Error", "The Sieve service's certificate is not trusted, so nothing was sent to it.",
        true};
    static constexpr SendErrorBox kLoginNeedsEncryption{
        "Login Needs Encryption Error",
        "Gorvane sends your user name and password only over an encrypted connection. Choose STARTTLS or TLS in "
        "Options, Sieve..."};
    static constexpr SendErrorBox kLoginNotOffered{
        "Login Not Offered Error",
        "The Sieve service offers no way to log in that Gorvane knows (PLAIN), so nothing was sent.", true};
    static constexpr SendErrorBox kLoginRefused{
        "Login Refused Error",
        "The Sieve service refused your user name or password. Check them in Options, Sieve...", true};
    static constexpr SendErrorBox kScriptRefused{
        "Sieve Script Refused Error",
        "The mail server refused the filter script with the new address, so your script stays as it was.", true};
    static constexpr SendErrorBox kServerRefused{"Sieve Error", "The mail server refused a request of Gorvane's.",
                                                 true};
    static constexpr SendErrorBox kServerClosed{"Premature Disconnect Error",
                                                "The mail server ended the Sieve session early.", true};
    static constexpr SendErrorBox kUnexpected{
        "Unexpected Response Error",
        "An unexpected response was received from the Sieve service. Check the port in Options, Sieve...", true};
    static constexpr SendErrorBox kNotAnAddress{"Address Error", "This address cannot go into a Sieve filter.", true};
    static constexpr SendErrorBox kScriptNotUnderstood{
        "Sieve Script Not Understood Error",
        "Gorvane could not tell for certain where its block of rejected senders goes in your Sieve script, so the "
        "script stays as it was. Change the line named below and try again.",
        true};
    switch (error) {
    case SieveError::Network: return kNetwork;
    case SieveError::Timeout: return kTimeout;
    case SieveError::TlsNotOffered: return kTlsNotOffered;
    case SieveError::TlsFailed: return kTlsFailed;
    case SieveError::CertificateUntrusted: return kCertificateUntrusted;
    case SieveError::LoginNeedsEncryption: return kLoginNeedsEncryption;
    case SieveError::LoginNotOffered: return kLoginNotOffered;
    case SieveError::LoginRefused: return kLoginRefused;
    case SieveError::ScriptRefused: return kScriptRefused;
    case SieveError::ServerRefused: return kServerRefused;
    case SieveError::ServerClosed: return kServerClosed;
    case SieveError::UnexpectedResponse: return kUnexpected;
    case SieveError::NotAnAddress: return kNotAnAddress;
    case SieveError::ScriptNotUnderstood: return kScriptNotUnderstood;
    }
    return kUnexpected;
}

std::string SieveErrorText(SieveError error, const std::string& text)
{
    const std::string detail =
        error == SieveError::LoginRefused || error == SieveError::ScriptRefused
            ? QCoreApplication::translate("SendErrorBox", "The server said: %1").arg(QString::fromStdString(text)).toStdString()
            : text;
    return SendErrorText(SieveErrorBoxFor(error), detail);
}

std::string SieveNotAddedText(const std::string& address, const std::string& server, std::uint16_t port)
{
    return QCoreApplication::translate("SendErrorBox", "The Sieve service asked was %1, port %2; %3 was not added to "
                                                       "your filter.")
        .arg(QString::fromStdString(server))
        .arg(port)
        .arg(QString::fromStdString(address))
        .toStdString();
}

} // namespace gorvane::notify
