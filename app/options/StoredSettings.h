#pragma once

#include "app/SettingsSnapshot.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::registry {
class Store;
}

// The stored options read straight from the settings file, without the options dialog, for
// the command line: the values the dialog would load, trimmed as it trims them, and a first
// start's values where the file has none (or one of another type).
namespace gorvane::options {

SettingsSnapshot ReadStoredSettings(const std::shared_ptr<platform::registry::Store>& store);

// The name of a server's value under the trusted certificates' key: "host:port".
std::string CertificateValueName(const std::string& server, std::uint16_t port);
// The certificate that the user chose to trust for a server and port, as a SHA-256
// fingerprint; empty for none.
std::string TrustedFingerprint(const std::shared_ptr<platform::registry::Store>& store, const std::string& server,
                               std::uint16_t port);

} // namespace gorvane::options
