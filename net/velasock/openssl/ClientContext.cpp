#include "net/velasock/openssl/ClientContext.h"

#include "net/velasock/openssl/QueuedErrors.h"

#include <openssl/err.h>

namespace net {
namespace {

// The handshake's own check of the chain, which would need the trust store there and then.
int TakeAnyCertificate(X509_STORE_CTX*, void*)
{
    return 1;
}

// `what`, and OpenSSL's own words after it when it said any.
std::string FailureText(const char* what)
{
    const std::string queued = QueuedErrors();
    return queued.empty() ? what : what + (": " + queued);
}

ClientContext Make()
{
    // The system's configuration is read as always; what OpenSSL would free at exit is left to
    // the process's end, as the library is never unloaded and a session may outlive the
    // static objects anyway.
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_CONFIG | OPENSSL_INIT_NO_ATEXIT, nullptr);
    ERR_clear_error();
    ClientContext made;
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (context == nullptr) {
        made.failure = FailureText("cannot make a TLS context");
        return made;
    }
    if (SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1) {
        SSL_CTX_free(context);
        made.failure = FailureText("cannot require TLS 1.2");
        return made;
    }
    SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
    SSL_CTX_set_cert_verify_callback(context, TakeAnyCertificate, nullptr);
    made.context = context;
    return made;
}

} // namespace

const ClientContext& ClientContext::Process()
{
    // Never destroyed, as the library that holds it is never unloaded: a session may end
    // while the static objects are destroyed at exit.
    static const ClientContext* const context = new ClientContext(Make());
    return *context;
}

} // namespace net
