#pragma once

#include <openssl/ssl.h>

#include <string>

// The settings every TLS client session of the process starts from, made once: TLS 1.2 at
// least, and the server's certificate taken whatever it is during the handshake, to be judged
// after it (CertificateCheck.h), so that an untrusted one can be shown to the user and the
// trust store is read only when the judgement needs it. OpenSSL lets any number of sessions,
// on any threads, share one such context.
namespace net {

struct ClientContext {
    // Null when it could not be made; `failure` then says why.
    SSL_CTX* context = nullptr;
    std::string failure;

    // The process's own, made on the first call and kept until the process ends.
    static const ClientContext& Process();
};

} // namespace net
