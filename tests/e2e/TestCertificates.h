#pragma once

#include <string>

// Certificates for the tests' TLS servers, made by the openssl program: a test CA, and server
// certificates that it signs. Everything lives in one folder.
namespace e2e {

class TestCertificates {
public:
    // Makes the CA in `folder`. Empty on success, else what went wrong.
    std::string MakeAuthority(const std::string& folder);
    // Whether a certificate for "localhost" also names 127.0.0.1.
    enum class Loopback { Named, NotNamed };
    // A key and a certificate "NAME.pem" / "NAME.key" for `hostName` (also valid for
    // 127.0.0.1 when it is "localhost", unless told otherwise), signed by the CA; `days` below
    // 0 makes one whose time is over. Empty on success, else what went wrong.
    std::string MakeServer(const std::string& name, const std::string& hostName, int days = 2,
                           Loopback loopback = Loopback::Named);

    std::string AuthorityFile() const { return folder_ + "/ca.pem"; }
    std::string CertificateFile(const std::string& name) const { return folder_ + "/" + name + ".pem"; }
    std::string KeyFile(const std::string& name) const { return folder_ + "/" + name + ".key"; }
    // The certificate's SHA-256 fingerprint as openssl prints it ("AB:CD:...").
    std::string Fingerprint(const std::string& name) const;

private:
    std::string folder_;
};

} // namespace e2e
