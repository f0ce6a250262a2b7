#include "app/options/PasswordKeeper.h"

#include "platform/secrets/CoreDumps.h"

namespace gorvane::options {

PasswordKeeper::PasswordKeeper(std::unique_ptr<Keyring> keyring, Asker ask)
    : keyring_(std::move(keyring)), ask_(std::move(ask))
{
}

std::string PasswordKeeper::KeyFor(const std::string& server, const std::string& user)
{
    return user + "@" + server;
}

void PasswordKeeper::Keep(const std::string& server, const std::string& user, const std::string& password)
{
    platform::secrets::KeepOutOfCoreDumps();
    const std::string key = KeyFor(server, user);
    thisRun_[key] = password;
    if (keyring_)
        keyring_->Write(key, password);
}

std::string PasswordKeeper::Find(const std::string& server, const std::string& user)
{
    // Before the keyring gives a password or the user types one, and from then on.
    platform::secrets::KeepOutOfCoreDumps();
    const std::string key = KeyFor(server, user);
    if (const auto known = thisRun_.find(key); known != thisRun_.end())
        return known->second;
    std::string password;
    const Keyring::Outcome outcome = keyring_ ? keyring_->Read(key, password) : Keyring::Outcome::Unavailable;
    if (outcome == Keyring::Outcome::Done) {
        thisRun_[key] = password;
        return password;
    }
    if (!ask_)
        return {};
    const std::optional<std::string> typed = ask_(server, user);
    if (!typed)
        return {};
    // Asked once: kept for this run, and in the keyring when there is one.
    if (outcome == Keyring::Outcome::NotFound)
        keyring_->Write(key, *typed);
    thisRun_[key] = *typed;
    return *typed;
}

} // namespace gorvane::options
