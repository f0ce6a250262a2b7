#include "app/notify/SendErrorBox.h"

#include <QCoreApplication>
#include <array>
#include <utility>

namespace gorvane::notify {
namespace {

using namespace mail;

constexpr SendErrorBox kWinsock{
    "Winsock Error",
    "The winsock interface could not be initialized. Make sure that winsock is installed on your system."};
constexpr SendErrorBox kNetworkDown{
    "Network Down Error", "The network is down. Make sure that you have established a connection to the network."};
constexpr SendErrorBox kNameResolution{
    "Name Resolution Error",
    "VelaMail could not find your SMTP mail server. Check that you are connected to your service provider and that "
    "your setup information is correct."};
constexpr SendErrorBox kUnexpected{"Unexpected Error", "An unexpected error occured"};
constexpr SendErrorBox kPrematureDisconnect{"Premature Disconnect Error",
                                            "The connection was unexpectedly closed by the remote server"};
constexpr SendErrorBox kConnectTimeout{"Connect Timeout Error", "The connection attempt to the server timed out."};
constexpr SendErrorBox kOutOfSockets{"Out of Sockets Error",
                                     "The winsock is out of sockets. Close a winsock application before trying again."};
constexpr SendErrorBox kConnectionRejected{"Connection Rejected Error",
                                           "The mail server refused the connection. Make sure that you have entered "
                                           "the correct value in setup for your SMTP server."};
constexpr SendErrorBox kUnexpectedResponse{"Unexpected Response Error",
                                           "An unexpected response was received from the mail server. Make sure that "
                                           "you have entered the correct value in setup for your SMTP port."};
constexpr SendErrorBox kCanceled{"Transaction Canceled", "The sending of mail was canceled."};
constexpr SendErrorBox kNoRecipients{"No Recipients Error", "No recipients were specified for the message."};

constexpr SendErrorBox kTlsNotOffered{
    "TLS Not Offered Error",
    "The mail server does not offer STARTTLS, so nothing was sent. Check the port and the security in Options, "
    "Server...; someone between you and the server may also have taken STARTTLS out of its reply."};
constexpr SendErrorBox kTlsFailed{"TLS Error", "The encrypted connection to the mail server could not be made.", true};
constexpr SendErrorBox kLoginRefused{
    "Login Refused Error",
    "The mail server refused your user name or password. Check them in Options, Server...", true};
constexpr SendErrorBox kLoginNotOffered{
    "Login Not Offered Error",
    "The mail server offers no way to log in that Gorvane knows (PLAIN or LOGIN), so nothing was sent.", true};
constexpr SendErrorBox kLoginNeedsEncryption{
    "Login Needs Encryption Error",
    "Gorvane sends your user name and password only over an encrypted connection. Choose STARTTLS or TLS in "
    "Options, Server..."};
// Shown when the user does not trust the certificate; the question itself comes first.
constexpr SendErrorBox kCertificateUntrusted{
    "Certificate Not Trusted Error",
    "The mail server's certificate is not trusted, so nothing was sent to it.", true};

constexpr std::array<std::pair<SendMailError, const SendErrorBox*>, 25> kBoxes{{
    {Error_WinsockInit, &kWinsock},
    {Error_NetworkDown, &kNetworkDown},
    {Error_InvalidAddress, &kNameResolution},
    {Error_Internal, &kUnexpected},
    {Error_General, &kUnexpected},
    {Error_ConnectionAborted, &kPrematureDisconnect},
    {Error_ConnectionReset, &kPrematureDisconnect},
    {Error_Timeout, &kConnectTimeout},
    {Error_OutOfSockets, &kOutOfSockets},
    {Error_NetworkUnreachable, &kNetworkDown},
    {Error_AddressNotAvailable, &kNetworkDown},
    {Error_ConnectionRefused, &kConnectionRejected},
    {Error_UnexpectedResponse, &kUnexpectedResponse},
    {Error_Cancelled, &kCanceled},
    {Error_Other, &kUnexpected},
    {Error_ResolveFailed, &kNameResolution},
    {Error_PrematureDisconnect, &kPrematureDisconnect},
    {Error_NoRecipients, &kNoRecipients},
    {Error_HostUnreachable, &kNetworkDown},
    {Error_TlsNotOffered, &kTlsNotOffered},
    {Error_TlsFailed, &kTlsFailed},
    {Error_CertificateUntrusted, &kCertificateUntrusted},
    {Error_LoginRefused, &kLoginRefused},
    {Error_LoginNotOffered, &kLoginNotOffered},
    {Error_LoginNeedsEncryption, &kLoginNeedsEncryption},
}};

} // namespace

const SendErrorBox* SendErrorBoxFor(SendMailError error)
{
    for (const auto& [code, box] : kBoxes) {
        if (code == error)
            return box;
    }
    return nullptr;
}

// The boxes of the notice and of the Sieve filter share one context of translation.
std::string SendErrorText(const SendErrorBox& box, const std::string& addinfo)
{
    const std::string text = QCoreApplication::translate("SendErrorBox", box.text).toStdString();
    if (!box.withDetail || addinfo.empty())
        return text;
    return text + "\n\n" + addinfo;
}

std::string SendErrorCaption(const SendErrorBox& box)
{
    return QCoreApplication::translate("SendErrorBox", box.caption).toStdString();
}

std::string NoticeNotSentText(const std::string& recipient, const std::string& server, std::uint16_t port)
{
    const QString host = server.empty() ? QCoreApplication::translate("SendErrorBox", "(no SMTP server is set in Options)")
                                        : QString::fromStdString(server);
    return QCoreApplication::translate("SendErrorBox", "The notice to %1 through %2, port %3, was not sent. The rule "
                                                       "that bans %1 was written all the same.")
        .arg(QString::fromStdString(recipient), host)
        .arg(port)
        .toStdString();
}

} // namespace gorvane::notify
