#include "tests/e2e/TestCertificates.h"

#include "tests/e2e/MailPeers.h"

#include <fstream>

namespace e2e {
namespace {

constexpr const char* kOpenSsl = "/usr/bin/openssl";

std::string Run(const std::vector<std::string>& arguments)
{
    const Finished run = RunToEnd(kOpenSsl, arguments);
    return run.status == 0 ? std::string() : "openssl " + arguments.front() + " failed: " + run.err;
}

} // namespace

std::string TestCertificates::MakeAuthority(const std::string& folder)
{
    folder_ = folder;
    return Run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                folder_ + "/ca.key", "-out", AuthorityFile(), "-subj", "/CN=Gorvane Test CA", "-days", "2",
                "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
}

std::string TestCertificates::MakeServer(const std::string& name, const std::string& hostName, int days,
                                         Loopback loopback)
{
    const bool withAddress = hostName == "localhost" && loopback == Loopback::Named;
    const std::string request = folder_ + "/" + name + ".csr";
    const std::string extensions = folder_ + "/" + name + ".ext";
    std::ofstream(extensions) << "subjectAltName=DNS:" << hostName << (withAddress ? ",IP:127.0.0.1" : "")
                              << "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
    if (std::string error = Run({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                                 KeyFile(name), "-out", request, "-subj", "/CN=" + hostName});
        !error.empty())
        return error;
    return Run({"x509", "-req", "-in", request, "-CA", AuthorityFile(), "-CAkey", folder_ + "/ca.key",
                "-CAcreateserial", "-out", CertificateFile(name), "-days", std::to_string(days), "-extfile",
                extensions});
}

std::string TestCertificates::Fingerprint(const std::string& name) const
{
    // "sha256 Fingerprint=AB:CD:...\n"
    const Finished run = RunToEnd(kOpenSsl, {"x509", "-in", CertificateFile(name), "-noout", "-fingerprint", "-sha256"});
    const std::size_t equals = run.out.find('=');
    if (run.status != 0 || equals == std::string::npos)
        return {};
    std::string fingerprint = run.out.substr(equals + 1);
    while (!fingerprint.empty() && (fingerprint.back() == '\n' || fingerprint.back() == '\r'))
        fingerprint.pop_back();
    return fingerprint;
}

} // namespace e2e
