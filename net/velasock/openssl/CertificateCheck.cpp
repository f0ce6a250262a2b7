#include "net/velasock/openssl/CertificateCheck.h"

#include "net/velasock/openssl/TrustStore.h"

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>

namespace net {
namespace {

// What a certificate chosen by its fingerprint is not asked: who vouches for it.
int IgnoreIssuer(int ok, X509_STORE_CTX* check)
{
    switch (X509_STORE_CTX_get_error(check)) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return 1;
    default:
        return ok;
    }
}

struct StoreCheckRelease {
    void operator()(X509_STORE_CTX* check) const { X509_STORE_CTX_free(check); }
};

} // namespace

long CheckServerCertificate(SSL* session, Vouching vouching)
{
    X509* leaf = SSL_get0_peer_certificate(session);
    if (leaf == nullptr)
        return X509_V_ERR_UNSPECIFIED;
    trust::StoreReference store(vouching == Vouching::TrustStore ? trust::SystemStore().release() : X509_STORE_new());
    const std::unique_ptr<X509_STORE_CTX, StoreCheckRelease> check(X509_STORE_CTX_new());
    if (store == nullptr || check == nullptr ||
        X509_STORE_CTX_init(check.get(), store.get(), leaf, SSL_get_peer_cert_chain(session)) != 1)
        return X509_V_ERR_UNSPECIFIED;
    // As the handshake sets its own check up: a server's purpose, then the session's
    // parameters (the name or address required) over the defaults, at its security level.
    X509_STORE_CTX_set_default(check.get(), "ssl_server");
    X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(check.get());
    if (X509_VERIFY_PARAM_set1(parameters, SSL_get0_param(session)) != 1)
        return X509_V_ERR_UNSPECIFIED;
    X509_VERIFY_PARAM_set_auth_level(parameters, SSL_get_security_level(session));
    if (vouching == Vouching::UsersChoice)
        X509_STORE_CTX_set_verify_cb(check.get(), IgnoreIssuer);
    if (X509_verify_cert(check.get()) == 1)
        return X509_V_OK;
    const int error = X509_STORE_CTX_get_error(check.get());
    return error == X509_V_OK ? X509_V_ERR_UNSPECIFIED : error;
}

} // namespace net
