#pragma once

#include "net/velasock/ServerIdentity.h"
#include "net/velasock/TlsChannel.h"

#include <memory>
#include <string>

// The TLS channel on OpenSSL 3, through memory buffers.
namespace net {

class OpenSslChannel final : public TlsChannel {
public:
    OpenSslChannel(const ServerIdentity& server, const std::string& trustedFingerprint);
    ~OpenSslChannel() override;

    void Feed(const char* bytes, std::size_t count) override;
    State Handshake() override;
    State CurrentState() const override { return state_; }
    bool ReadPlain(std::string& out) override;
    bool WritePlain(const char* bytes, std::size_t count) override;
    void TakeOutput(std::string& out) override;

    const CertificateInfo& Certificate() const override { return certificate_; }
    const std::string& Failure() const override { return failure_; }
    std::string Description() const override;

private:
    struct Handles;
    void Fail(const std::string& what);
    void JudgeCertificate();

    std::unique_ptr<Handles> handles_;
    std::string trustedFingerprint_;
    State state_ = State::Handshaking;
    CertificateInfo certificate_;
    std::string failure_;
    // Why the certificate's name or address could not be required of it; empty when it is.
    std::string nameProblem_;
};

} // namespace net
