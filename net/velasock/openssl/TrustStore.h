#pragma once

#include <openssl/x509_vfy.h>

#include <memory>

// The system's trust store, read once per process and only when a certificate must be checked
// against it: parsing the whole bundle costs more than the rest of a handshake. SSL_CERT_FILE
// and SSL_CERT_DIR, when set, name the store in the system's place; a store is kept for the
// place they name, and read again only when they name another (a test's own authority).
namespace net::trust {

struct StoreRelease {
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
// A reference of the caller's own. Any number of threads may check certificates against the
// store at once: OpenSSL locks what a check adds to it (issuers found in the folder).
using StoreReference = std::unique_ptr<X509_STORE, StoreRelease>;

// The store for the place named now; null when none could be made (out of memory). A place
// that holds nothing gives an empty store, against which no certificate is trusted.
StoreReference SystemStore();

} // namespace net::trust
