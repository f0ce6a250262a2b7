#pragma once

#include "net/velasock/ServerIdentity.h"
#include "net/velasock/TlsChannel.h"

#include <cstdint>
#include <string>

// What the TLS library offers by ordinal: a factory of channels, and the making ready of what
// the first channel needs.
namespace net::tls_entries {

// `server` is a host name (sent as SNI and checked against the certificate's names) or an
// address (checked against the certificate's addresses). `trustedFingerprint` is the one
// certificate the user accepted for this server, or empty. The caller owns the channel; it
// never returns null (a channel that could not be set up is Failed and says why).
using MakeChannel = TlsChannel* (*)(const ServerIdentity& server, const std::string& trustedFingerprint);

constexpr std::uint16_t kMakeChannelOrdinal = 1;

// Makes the settings that every channel starts from, and reads the system's trust store when
// `trustStore` says that a certificate will be checked against it; any thread may call it, at
// any time before or while channels are made.
using Prepare = void (*)(bool trustStore);

constexpr std::uint16_t kPrepareOrdinal = 2;

// The library's name as the loader takes it: libgorvane_tls.so.
constexpr const char* kLibraryName = "GORVANE_TLS.DLL";

} // namespace net::tls_entries
