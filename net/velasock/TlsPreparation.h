#pragma once

#include "net/velasock/TlsLibrary.h"

#include <thread>

// TlsPreparation: a program that knows it will speak TLS has the TLS library loaded, and what
// its channels start from made (TlsLibrary::Prepare), on a thread of its own while it starts
// up, looks the server up and connects, instead of after the connection is made. Ending waits
// for the preparation to finish, so that nothing of it runs while the process exits.
namespace net {

class TlsPreparation {
public:
    // `trustStore`: a certificate will be checked against the system's trust store (no
    // fingerprint is trusted in its place), so it is read too.
    TlsPreparation(TlsLibrary& library, bool trustStore);
    ~TlsPreparation();
    TlsPreparation(const TlsPreparation&) = delete;
    TlsPreparation& operator=(const TlsPreparation&) = delete;

private:
    std::thread thread_;
};

} // namespace net
