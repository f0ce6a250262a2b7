// The library's entry points, offered by ordinal.
#include "net/velasock/TlsEntries.h"
#include "net/velasock/openssl/ClientContext.h"
#include "net/velasock/openssl/OpenSslChannel.h"
#include "net/velasock/openssl/TrustStore.h"
#include "platform/loader/OrdinalExport.h"

namespace {

net::TlsChannel* MakeChannel(const net::ServerIdentity& server, const std::string& trustedFingerprint)
{
    return new net::OpenSslChannel(server, trustedFingerprint);
}

void Prepare(bool trustStore)
{
    net::ClientContext::Process();
    if (trustStore)
        net::trust::SystemStore();
}

// Fail to build when an entry's type and the callers' drift apart.
constexpr net::tls_entries::MakeChannel kMakeChannel = &MakeChannel;
constexpr net::tls_entries::Prepare kPrepare = &Prepare;

} // namespace

extern "C" __attribute__((visibility("default"))) void* GORVANE_ORDINAL_EXPORT(unsigned ordinal)
{
    switch (ordinal) {
    case net::tls_entries::kMakeChannelOrdinal:
        return reinterpret_cast<void*>(kMakeChannel);
    case net::tls_entries::kPrepareOrdinal:
        return reinterpret_cast<void*>(kPrepare);
    default:
        return nullptr;
    }
}
