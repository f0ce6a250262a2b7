#include "net/velasock/openssl/OpenSslChannel.h"

#include "net/velasock/openssl/CertificateCheck.h"
#include "net/velasock/openssl/ClientContext.h"
#include "net/velasock/openssl/QueuedErrors.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <cstring>

namespace net {
namespace {

// Makes the certificate's check require `server`'s name or address; false when that cannot be
// set up, and the check would then require nothing.
bool RequireServer(SSL* session, const ServerIdentity& server)
{
    X509_VERIFY_PARAM* check = SSL_get0_param(session);
    if (check == nullptr)
        return false;
    if (server.IsAddress()) {
        const std::uint32_t address = server.AddressBytes();
        unsigned char bytes[sizeof address];
        std::memcpy(bytes, &address, sizeof bytes);
        return X509_VERIFY_PARAM_set1_ip(check, bytes, sizeof bytes) == 1;
    }
    if (!IsCheckableHostName(server.Name()))
        return false;
    std::string name = server.Name();
    if (name.ends_with('.'))
        name.pop_back();
    X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // On the parameters themselves: SSL_set1_host would take a name that reads as an address
    // for that address.
    return X509_VERIFY_PARAM_set1_host(check, name.data(), name.size()) == 1 &&
           SSL_set_tlsext_host_name(session, name.c_str()) == 1;
}

std::string UncheckableText(const ServerIdentity& server)
{
    return server.IsAddress() ? "the server's address cannot be checked against a certificate"
                              : "the server's name \"" + server.Name() + "\" cannot be checked against a certificate";
}

std::string NameText(const X509_NAME* name)
{
    BIO* memory = BIO_new(BIO_s_mem());
    if (memory == nullptr)
        return {};
    X509_NAME_print_ex(memory, name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    const long size = BIO_get_mem_data(memory, &data);
    std::string text(data, static_cast<std::size_t>(size > 0 ? size : 0));
    BIO_free(memory);
    return text;
}

std::string FingerprintOf(const X509* certificate)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (X509_digest(certificate, EVP_sha256(), digest, &length) != 1)
        return {};
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        if (i > 0)
            text.push_back(':');
        text.push_back(kHex[digest[i] >> 4]);
        text.push_back(kHex[digest[i] & 15]);
    }
    return text;
}

} // namespace

struct OpenSslChannel::Handles {
    SSL* session = nullptr;
    BIO* incoming = nullptr; // owned by the session once attached
    BIO* outgoing = nullptr;

    ~Handles() { SSL_free(session); }
};

OpenSslChannel::OpenSslChannel(const ServerIdentity& server, const std::string& trustedFingerprint)
    : handles_(std::make_unique<Handles>()), trustedFingerprint_(NormalFingerprint(trustedFingerprint))
{
    ERR_clear_error();
    Handles& h = *handles_;
    const ClientContext& client = ClientContext::Process();
    if (client.context == nullptr) {
        state_ = State::Failed;
        failure_ = client.failure;
        return;
    }
    // The certificate is judged once the handshake is done, so that an untrusted one can be
    // shown to the user; nothing is sent over the channel before that judgement.
    h.session = SSL_new(client.context);
    h.incoming = BIO_new(BIO_s_mem());
    h.outgoing = BIO_new(BIO_s_mem());
    if (h.session == nullptr || h.incoming == nullptr || h.outgoing == nullptr) {
        BIO_free(h.incoming);
        BIO_free(h.outgoing);
        h.incoming = h.outgoing = nullptr;
        Fail("cannot make a TLS session");
        return;
    }
    SSL_set_bio(h.session, h.incoming, h.outgoing);
    SSL_set_connect_state(h.session);

    // A server whose name or address cannot be required of its certificate is not trusted
    // whatever it shows; the handshake still runs, so that the user can be shown the certificate.
    if (!RequireServer(h.session, server)) {
        nameProblem_ = UncheckableText(server);
        ERR_clear_error();
    }
}

OpenSslChannel::~OpenSslChannel() = default;

void OpenSslChannel::Fail(const std::string& what)
{
    state_ = State::Failed;
    const std::string queued = QueuedErrors();
    failure_ = queued.empty() ? what : what + ": " + queued;
}

void OpenSslChannel::Feed(const char* bytes, std::size_t count)
{
    if (handles_->incoming != nullptr && count > 0)
        BIO_write(handles_->incoming, bytes, static_cast<int>(count));
}

OpenSslChannel::State OpenSslChannel::Handshake()
{
    if (state_ != State::Handshaking)
        return state_;
    ERR_clear_error();
    const int result = SSL_do_handshake(handles_->session);
    if (result == 1) {
        JudgeCertificate();
        return state_;
    }
    const int error = SSL_get_error(handles_->session, result);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
        return state_;
    Fail("the TLS handshake failed");
    return state_;
}

void OpenSslChannel::JudgeCertificate()
{
    X509* peer = SSL_get1_peer_certificate(handles_->session);
    if (peer == nullptr) {
        certificate_.Problem = "the server showed no certificate";
        state_ = State::Untrusted;
        return;
    }
    certificate_.Fingerprint = FingerprintOf(peer);
    certificate_.Subject = NameText(X509_get_subject_name(peer));
    certificate_.Issuer = NameText(X509_get_issuer_name(peer));
    X509_free(peer);

    const bool chosenByUser =
        !trustedFingerprint_.empty() && NormalFingerprint(certificate_.Fingerprint) == trustedFingerprint_;
    // A name that cannot be required leaves the certificate untrusted whatever vouches for it:
    // the trust store is not read for it.
    if (!nameProblem_.empty()) {
        certificate_.Problem = nameProblem_;
    } else if (const long verdict =
                   CheckServerCertificate(handles_->session, chosenByUser ? Vouching::UsersChoice : Vouching::TrustStore);
               verdict != X509_V_OK) {
        certificate_.Problem = X509_verify_cert_error_string(verdict);
    }
    state_ = certificate_.Problem.empty() || chosenByUser ? State::Open : State::Untrusted;
}

bool OpenSslChannel::ReadPlain(std::string& out)
{
    if (state_ == State::Closed)
        return true;
    if (state_ != State::Open)
        return false;
    ERR_clear_error();
    char block[4096];
    for (;;) {
        const int count = SSL_read(handles_->session, block, sizeof block);
        if (count > 0) {
            out.append(block, static_cast<std::size_t>(count));
            continue;
        }
        const int error = SSL_get_error(handles_->session, count);
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
            return true;
        if (error == SSL_ERROR_ZERO_RETURN) {
            // The server said goodbye in TLS. Saying it back lets a server that waits for our
            // close_notify close the connection at once; that close then tells the dialogue.
            SSL_shutdown(handles_->session);
            state_ = State::Closed;
            return true;
        }
        Fail("a TLS record could not be read");
        return false;
    }
}

bool OpenSslChannel::WritePlain(const char* bytes, std::size_t count)
{
    if (state_ != State::Open)
        return false;
    ERR_clear_error();
    std::size_t done = 0;
    while (done < count) {
        std::size_t written = 0;
        // A memory buffer takes everything; only a broken session refuses.
        if (SSL_write_ex(handles_->session, bytes + done, count - done, &written) != 1) {
            Fail("a TLS record could not be written");
            return false;
        }
        done += written;
    }
    return true;
}

void OpenSslChannel::TakeOutput(std::string& out)
{
    BIO* outgoing = handles_->outgoing;
    if (outgoing == nullptr)
        return;
    char block[4096];
    for (int count; (count = BIO_read(outgoing, block, sizeof block)) > 0;)
        out.append(block, static_cast<std::size_t>(count));
}

std::string OpenSslChannel::Description() const
{
    if (state_ != State::Open)
        return {};
    const SSL_CIPHER* cipher = SSL_get_current_cipher(handles_->session);
    return std::string(SSL_get_version(handles_->session)) + " " + (cipher ? SSL_CIPHER_get_name(cipher) : "");
}

} // namespace net
