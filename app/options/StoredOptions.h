#pragma once

#include <array>
#include <string>
#include <string_view>

// Every option that the options dialog keeps in the registry, with the value it has on a first
// start, in the order in which they are stored.
namespace gorvane::options {

inline constexpr std::string_view kRegistryKey = "\\Vorlak\\Mobrey\\";
inline constexpr std::string_view kRegistrySection = "Options";

struct StoredOption {
    std::string_view component; // the control's name
    std::string_view property;  // "Text", "Checked" or "Enabled"
    std::string_view initial;   // a text, or "True"/"False"
};

// The key below kRegistryKey that holds, for each server, the certificate the user chose to
// trust: the value's name is "host:port", its text the SHA-256 fingerprint.
inline constexpr std::string_view kCertificatesSection = "Certificates";

// The submission settings of a new store; a store kept before they existed holds a server that
// takes plain text on port 25, and is read as such (see kLegacyPort).
inline constexpr std::string_view kLegacyPort = "25";
inline constexpr std::string_view kLegacySecurity = "None";

// Whether a store was kept before the submission settings existed: a server, but no port.
inline bool StoredBeforeSubmission(bool hasPort, bool hasServer)
{
    return !hasPort && hasServer;
}

// The full names of the options' key and of the trusted certificates' key.
inline std::string OptionsKey()
{
    return std::string(kRegistryKey) + std::string(kRegistrySection);
}
inline std::string CertificatesKey()
{
    return std::string(kRegistryKey) + std::string(kCertificatesSection);
}

inline constexpr std::array<StoredOption, 16> kStoredOptions = {{
    {"btnEdit", "Enabled", "False"},
    {"cbNotify", "Checked", "False"},
    {"edEudora", "Text", "C:\\EUDORA"},
    {"edName", "Text", ""},
    {"edNetscape", "Text", "C:\\Program Files\\Netscape\\Users\\MyAccount"},
    {"edPegasus", "Text", "C:\\PMAIL"},
    {"edRAddress", "Text", ""},
    {"edServer", "Text", ""},
    // Those of the "Server..." dialog. The password is never among them: it is kept in the
    // desktop's keyring.
    {"edPort", "Text", "587"},
    {"cmbSecurity", "CurrentText", "STARTTLS"},
    {"edUser", "Text", ""},
    // The Thunderbird account folder. Empty here: a first start takes the first account folder
    // of Thunderbird's default profile, when there is one.
    {"edThunderbird", "Text", ""},
    // Those of the "Sieve..." dialog: the ManageSieve service that takes the rule of the
    // "Sieve filter on the server" client. Its password is kept in the keyring too.
    {"edSieveServer", "Text", ""},
    {"edSievePort", "Text", "4190"},
    {"cmbSieveSecurity", "CurrentText", "STARTTLS"},
    {"edSieveUser", "Text", ""},
}};

} // namespace gorvane::options
