// Submission to a provider's server: EHLO and its capabilities (RFC 5321), STARTTLS (RFC 3207)
// or TLS from the first byte (RFC 8314), and the login (RFC 4954, with the PLAIN mechanism of
// RFC 4616 or the LOGIN exchange that servers still offer). The plain dialogue of port 25
// reaches none of this.
#include "mail/Inetmail/SendMail.h"

#include "mail/Inetmail/HeloName.h"
#include "mail/Inetmail/SaslPlain.h"
#include "mime/Base64.h"

#include <algorithm>

namespace mail {
namespace {

bool IsLastLine(const std::string& line)
{
    return !(line.size() >= 4 && line[3] == '-');
}

std::string Joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text.empty() ? "none" : text;
}

} // namespace

void SendMail::SendEhlo()
{
    FCapabilities = {};
    EhloLines = 0;
    DialogueStep = kWaitEhlo;
    SendLine("EHLO " + HeloName(GetLocalHostName(), GetLocalAddress()));
}

void SendMail::ProcessSubmissionReply(const std::string& line)
{
    const bool last = IsLastLine(line);
    const char kind = line[0];
    switch (DialogueStep) {
    case kWaitEhlo:
        if (kind == '5') {
            // RFC 5321 4.1.4: a server that does not know EHLO is greeted with HELO.
            if (last)
                AfterHello(true);
            return;
        }
        if (kind != '2') {
            EndSubmission(Error_UnexpectedResponse, "Unexpected response: " + line);
            return;
        }
        ReadCapabilityLine(line, EhloLines++ == 0, FCapabilities);
        if (last)
            AfterHello(false);
        return;
    case kWaitStartTls:
        if (kind != '2') {
            EndSubmission(Error_TlsFailed, "STARTTLS refused: " + line);
            return;
        }
        if (last) {
            DiscardReceived = true;
            BeginTls();
        }
        return;
    case kWaitHandshake:
        // Nothing of the dialogue comes before the handshake is done.
        return;
    case kWaitLoginName:
    case kWaitLoginPassword:
    case kWaitAuth:
        if (!last)
            return;
        if (kind == '2' && DialogueStep == kWaitAuth) {
            LoggedIn();
        } else if (line.starts_with("334") && DialogueStep == kWaitLoginName) {
            DialogueStep = kWaitLoginPassword;
            SendSecretLine({}, mime::EncodeBase64(FUserName), kHiddenCredentials);
        } else if (line.starts_with("334") && DialogueStep == kWaitLoginPassword) {
            DialogueStep = kWaitAuth;
            SendSecretLine({}, mime::EncodeBase64(FPassword), kHiddenCredentials);
        } else if (kind == '4' || kind == '5') {
            EndSubmission(Error_LoginRefused, "Login refused: " + line);
        } else {
            // A challenge where none belongs: the exchange is cancelled (RFC 4954 4) by ending.
            EndSubmission(Error_UnexpectedResponse, "Unexpected response: " + line);
        }
        return;
    default:
        return;
    }
}

void SendMail::AfterHello(bool viaHelo)
{
    if (viaHelo)
        FCapabilities = {};
    if (FSecurity == TSecurity::StartTls && !Tls.Active()) {
        if (!FCapabilities.StartTls) {
            // No fall-back to plain text: the user asked for the connection to be protected.
            EndSubmission(Error_TlsNotOffered, "The server does not offer STARTTLS");
            return;
        }
        DialogueStep = kWaitStartTls;
        SendLine("STARTTLS");
        return;
    }
    if (!FUserName.empty()) {
        if (!Encrypted()) {
            EndSubmission(Error_LoginNeedsEncryption,
                          "The user name and password are sent only over an encrypted connection");
            return;
        }
        StartLogin();
        return;
    }
    if (viaHelo) {
        DialogueStep = kWaitHelo;
        SendLine("HELO " + HeloName(GetLocalHostName(), GetLocalAddress()));
        return;
    }
    DialogueStep = kWaitMailFrom;
    SendLine("MAIL FROM:<" + FFROM_Address + ">");
}

void SendMail::StartLogin()
{
    if (FCapabilities.OffersAuth("PLAIN")) {
        DialogueStep = kWaitAuth;
        SendSecretLine("AUTH PLAIN ", PlainResponse(FUserName, FPassword), std::string("AUTH PLAIN ") + kHiddenCredentials);
        return;
    }
    if (FCapabilities.OffersAuth("LOGIN")) {
        DialogueStep = kWaitLoginName;
        SendLine("AUTH LOGIN");
        return;
    }
    EndSubmission(Error_LoginNotOffered,
                  "The server offers no login that this sender knows (it offers: " +
                      Joined(FCapabilities.AuthMechanisms) + ")");
}

void SendMail::LoggedIn()
{
    RaiseInfo(Info_LoggedIn, FUserName);
    if (Stopped())
        return;
    DialogueStep = kWaitMailFrom;
    SendLine("MAIL FROM:<" + FFROM_Address + ">");
}

void SendMail::EndSubmission(SendMailError error, const std::string& text)
{
    RaiseError(error, text);
    if (Stopped())
        return;
    SendLine("QUIT");
    CancelSend();
}

void SendMail::BeginTls()
{
    DialogueStep = kWaitHandshake;
    PendingText.clear();
    FCapabilities = {};
    FServerCertificate = {};
    if (Tls.Begin(PeerIdentity(), FTrustedFingerprint) == net::TlsLink::Outcome::Failed && !Stopped()) {
        RaiseError(Error_TlsFailed, Tls.Failure());
        CancelSend();
    }
}

bool SendMail::TakeTlsBytes(const char* bytes, std::size_t count, std::string& plain)
{
    const net::TlsLink::Outcome outcome = Tls.Take(bytes, count);
    if (Stopped())
        return false;
    switch (outcome) {
    case net::TlsLink::Outcome::Handshaking:
        return true;
    case net::TlsLink::Outcome::Untrusted:
        // Not a byte more to a server that could be anyone: no QUIT either.
        FServerCertificate = Tls.Certificate();
        RaiseError(Error_CertificateUntrusted, net::UntrustedCertificateText(FServerCertificate));
        CancelSend();
        return false;
    case net::TlsLink::Outcome::Failed:
        RaiseError(Error_TlsFailed, Tls.Failure());
        CancelSend();
        return false;
    case net::TlsLink::Outcome::Established:
        TlsEstablished();
        if (Stopped())
            return false;
        break;
    case net::TlsLink::Outcome::Open:
        break;
    }
    if (!Tls.ReadPlain(plain)) {
        if (!Stopped()) {
            RaiseError(Error_TlsFailed, Tls.Failure());
            CancelSend();
        }
        return false;
    }
    return !Stopped();
}

void SendMail::TlsEstablished()
{
    FServerCertificate = Tls.Certificate();
    RaiseInfo(Info_TlsStarted, Tls.Description());
    if (Stopped())
        return;
    // TLS from the first byte: the greeting comes next, under TLS. After STARTTLS the client
    // speaks first, and the server has forgotten all it was told (RFC 3207 4.2).
    if (FSecurity == TSecurity::Tls) {
        DialogueStep = kWaitGreeting;
        return;
    }
    SendEhlo();
}

void SendMail::DropTls()
{
    Tls.Drop();
    DiscardReceived = false;
}

} // namespace mail
