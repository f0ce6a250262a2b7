// The library's one entry point, offered by ordinal: the factory of channels.
#include "net/velasock/TlsEntries.h"
#include "net/velasock/openssl/OpenSslChannel.h"
#include "platform/loader/OrdinalExport.h"

namespace {

net::TlsChannel* MakeChannel(const net::ServerIdentity& server, const std::string& trustedFingerprint)
{
    return new net::OpenSslChannel(server, trustedFingerprint);
}

// Fails to build when the factory's type and the callers' drift apart.
constexpr net::tls_entries::MakeChannel kMakeChannel = &MakeChannel;

} // namespace

extern "C" __attribute__((visibility("default"))) void* GORVANE_ORDINAL_EXPORT(unsigned ordinal)
{
    switch (ordinal) {
    case net::tls_entries::kMakeChannelOrdinal:
        return reinterpret_cast<void*>(kMakeChannel);
    default:
        return nullptr;
    }
}
