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
    Current.ehloLines = 0;
    SetStep(Step::Ehlo);
    SendLine("EHLO " + HeloName(GetLocalHostName(), GetLocalAddress()));
}

void SendMail::SendStartTls()
{
    SetStep(Step::StartTls);
    SendLine("STARTTLS");
}

void SendMail::TakeEhloReply(const std::string& line)
{
    const bool last = IsLastLine(line);
    if (line[0] == '5') {
        // RFC 5321 4.1.4: a server that does not know EHLO is greeted with HELO.
        if (last)
            AfterHello(true);
        return;
    }
    if (line[0] != '2') {
        EndSubmission(Error_UnexpectedResponse, "Unexpected response: " + line);
        return;
    }
    ReadCapabilityLine(line, Current.ehloLines++ == 0, FCapabilities);
    if (last)
        AfterHello(false);
}

void SendMail::TakeStartTlsReply(const std::string& line)
{
    if (line[0] != '2') {
        EndSubmission(Error_TlsFailed, "STARTTLS refused: " + line);
        return;
    }
    if (IsLastLine(line)) {
        Current.discardReceived = true;
        BeginTls();
    }
}

void SendMail::TakeLoginReply(const std::string& line)
{
    if (!IsLastLine(line))
        return;
    const char kind = line[0];
    const bool prompt = line.starts_with("334");
    if (kind == '2' && Current.step == Step::Login) {
        LoggedIn();
    } else if (prompt && Current.step == Step::LoginName) {
        SetStep(Step::LoginPassword);
        SendSecretLine({}, mime::EncodeBase64(FUserName), kHiddenCredentials);
    } else if (prompt && Current.step == Step::LoginPassword) {
        SetStep(Step::Login);
        SendSecretLine({}, mime::EncodeBase64(FPassword), kHiddenCredentials);
    } else if (kind == '4' || kind == '5') {
        EndSubmission(Error_LoginRefused, "Login refused: " + line);
    } else {
        // A challenge where none belongs: the exchange is cancelled (RFC 4954 4) by ending.
        EndSubmission(Error_UnexpectedResponse, "Unexpected response: " + line);
    }
}

void SendMail::AfterHello(bool viaHelo)
{
    if (viaHelo)
        FCapabilities = {};
    if (FSecurity == TSecurity::StartTls && !Session.Tls().Active()) {
        if (!FCapabilities.StartTls) {
            // No fall-back to plain text: the user asked for the connection to be protected.
            EndSubmission(Error_TlsNotOffered, "The server does not offer STARTTLS");
            return;
        }
        SendStartTls();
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
    if (viaHelo)
        SendHelo();
    else
        SendMailFrom();
}

void SendMail::StartLogin()
{
    if (FCapabilities.OffersAuth("PLAIN")) {
        SetStep(Step::Login);
        SendSecretLine("AUTH PLAIN ", PlainResponse(FUserName, FPassword), std::string("AUTH PLAIN ") + kHiddenCredentials);
        return;
    }
    if (FCapabilities.OffersAuth("LOGIN")) {
        SetStep(Step::LoginName);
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
    if (!Stopped())
        SendMailFrom();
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
    SetStep(Step::Handshake);
    Lines.Clear();
    FCapabilities = {};
    FServerCertificate = {};
    Session.BeginTls(FTrustedFingerprint);
}

void SendMail::TlsEstablished()
{
    FServerCertificate = Session.Tls().Certificate();
    RaiseInfo(Info_TlsStarted, Session.Tls().Description());
    if (Stopped())
        return;
    // TLS from the first byte: the greeting comes next, under TLS. After STARTTLS the client
    // speaks first, and the server has forgotten all it was told (RFC 3207 4.2).
    if (FSecurity == TSecurity::Tls)
        SetStep(Step::Greeting);
    else
        SendEhlo();
}

void SendMail::TlsUntrusted()
{
    FServerCertificate = Session.Tls().Certificate();
    RaiseError(Error_CertificateUntrusted, net::UntrustedCertificateText(FServerCertificate));
    CancelSend();
}

void SendMail::TlsFailed(const std::string& failure)
{
    RaiseError(Error_TlsFailed, failure);
    CancelSend();
}

void SendMail::DropTls()
{
    Session.DropTls();
    Current.discardReceived = false;
}

} // namespace mail
