#include "net/velasock/TlsLink.h"

namespace net {

std::string UntrustedCertificateText(const CertificateInfo& certificate)
{
    return "Certificate not trusted (" + certificate.Problem + "): SHA-256 " + certificate.Fingerprint + ", subject " +
           certificate.Subject + ", issuer " + certificate.Issuer;
}

TlsLink::TlsLink(Transmit transmit, TlsLibrary& library) : transmit_(std::move(transmit)), library_(library) {}

TlsLink::~TlsLink() = default;

TlsLink::Outcome TlsLink::Begin(const ServerIdentity& server, const std::string& trustedFingerprint)
{
    output_.clear();
    openFailure_.clear();
    begun_ = true;
    channel_ = library_.Open(server, trustedFingerprint, openFailure_);
    if (!channel_ || channel_->Handshake() == TlsChannel::State::Failed)
        return Outcome::Failed;
    Flush();
    return Outcome::Handshaking;
}

TlsLink::Outcome TlsLink::Take(const char* bytes, std::size_t count)
{
    if (!channel_)
        return Outcome::Failed;
    channel_->Feed(bytes, count);
    // Past the handshake, reading the records tells how the channel is.
    if (channel_->CurrentState() != TlsChannel::State::Handshaking)
        return Outcome::Open;
    const TlsChannel::State state = channel_->Handshake();
    Flush();
    switch (state) {
    case TlsChannel::State::Handshaking:
        return Outcome::Handshaking;
    case TlsChannel::State::Open:
        return Outcome::Established;
    case TlsChannel::State::Untrusted:
        return Outcome::Untrusted;
    default:
        return Outcome::Failed;
    }
}

bool TlsLink::ReadPlain(std::string& plain)
{
    if (!channel_ || !channel_->ReadPlain(plain))
        return false;
    // Reading may have made bytes to send back (a key update, say).
    Flush();
    return true;
}

bool TlsLink::Write(const char* bytes, std::size_t count)
{
    if (!channel_ || !channel_->WritePlain(bytes, count))
        return false;
    Flush();
    return true;
}

void TlsLink::Drop()
{
    channel_.reset();
    begun_ = false;
    openFailure_.clear();
    output_.clear();
    flushing_ = false;
}

const CertificateInfo& TlsLink::Certificate() const
{
    static const CertificateInfo kNone;
    return channel_ ? channel_->Certificate() : kNone;
}

std::string TlsLink::Failure() const
{
    return "TLS failed: " + (channel_ ? channel_->Failure() : openFailure_);
}

std::string TlsLink::Description() const
{
    return channel_ ? channel_->Description() : std::string();
}

std::string TlsLink::SealLast(const char* bytes, std::size_t count)
{
    if (Encrypted() && channel_->WritePlain(bytes, count))
        channel_->TakeOutput(output_);
    std::string waiting = std::move(output_);
    output_.clear();
    return waiting;
}

void TlsLink::Flush()
{
    channel_->TakeOutput(output_);
    // A send made while this one pumps only adds to the queue, which the running flush drains
    // after its own bytes: the records go out in the order they were made.
    if (flushing_)
        return;
    flushing_ = true;
    while (!output_.empty()) {
        const std::string chunk = std::move(output_);
        output_.clear();
        if (!transmit_(chunk.data(), chunk.size())) {
            output_.clear();
            break;
        }
    }
    flushing_ = false;
}

} // namespace net
