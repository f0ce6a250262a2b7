#pragma once

#include <openssl/ssl.h>

// The judgement of the server's certificate once a session's handshake is done, with the same
// parameters the handshake's own check would have used: the session's name or address to
// require, its security level, a server's purpose.
namespace net {

enum class Vouching {
    // The system's trust store must vouch for the chain (TrustStore.h).
    TrustStore,
    // The user trusts this very certificate: who issued it is not asked, and the trust store
    // is not read; its name or address, its dates and its own form still count.
    UsersChoice,
};

// X509_V_OK, or the X509_V_ERR_ number of what is wrong with the certificate the server showed;
// X509_V_ERR_UNSPECIFIED when the check could not be made.
long CheckServerCertificate(SSL* session, Vouching vouching);

} // namespace net
