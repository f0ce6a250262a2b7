#pragma once

#include <array>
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

inline constexpr std::array<StoredOption, 8> kStoredOptions = {{
    {"btnEdit", "Enabled", "False"},
    {"cbNotify", "Checked", "False"},
    {"edEudora", "Text", "C:\\EUDORA"},
    {"edName", "Text", ""},
    {"edNetscape", "Text", "C:\\Program Files\\Netscape\\Users\\MyAccount"},
    {"edPegasus", "Text", "C:\\PMAIL"},
    {"edRAddress", "Text", ""},
    {"edServer", "Text", ""},
}};

} // namespace gorvane::options
