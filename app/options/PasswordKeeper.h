#pragma once

#include "app/options/Keyring.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

// Where the SMTP login's password is kept: in the desktop's keyring, through the Secret Service,
// never in the settings file. On a desktop without a keyring it is kept in memory only, and so
// asked once per run. Passwords are UTF-8. From the first password found or kept on, the
// process writes no core file (platform/secrets/CoreDumps.h).
namespace gorvane::options {

// The Secret Service through QtKeychain, under the service name "gorvane". QtKeychain and Qt's
// D-Bus module live in a library of their own (libgorvane_keyring.so), loaded when a password
// is first read or written; a library that cannot be loaded is a desktop without a keyring.
std::unique_ptr<Keyring> DesktopKeyring();
// The same through the keyring library of that name (as the loader takes it), for a test.
std::unique_ptr<Keyring> DesktopKeyring(const std::string& libraryName);

class PasswordKeeper {
public:
    // Asks the user for the password of a login; nothing when the user declines.
    using Asker = std::function<std::optional<std::string>(const std::string& server, const std::string& user)>;

    PasswordKeeper(std::unique_ptr<Keyring> keyring, Asker ask);

    // Keeps a password that the user typed.
    void Keep(const std::string& server, const std::string& user, const std::string& password);
    // The password for a login: from this run, from the keyring, or else asked (once per run).
    // Empty when there is none.
    std::string Find(const std::string& server, const std::string& user);

private:
    static std::string KeyFor(const std::string& server, const std::string& user);

    std::unique_ptr<Keyring> keyring_;
    Asker ask_;
    // Passwords of this run, for a desktop without a keyring and so as not to ask it each time.
    std::map<std::string, std::string> thisRun_;
};

} // namespace gorvane::options
