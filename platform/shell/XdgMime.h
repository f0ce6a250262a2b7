#pragma once

#include <string>

// What the desktop knows about types and their programs, asked of its own `xdg-mime` tool so
// that the answer is the one the user's desktop settings give. Texts are UTF-8.
namespace platform::shell {

// The MIME type of a host file ("text/plain"), or "" when it cannot be told.
std::string QueryFileType(const std::string& hostPath);

// The desktop file of the default program for a MIME type ("org.example.Editor.desktop"), or ""
// when there is none.
std::string QueryDefaultApplication(const std::string& mimeType);

} // namespace platform::shell
