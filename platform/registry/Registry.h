#pragma once

#include "platform/registry/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::registry {

class Store;

// The keys and values under HKEY_CURRENT_USER, as the settings storage uses them. Key paths
// use backslashes; one that starts with a backslash starts at HKEY_CURRENT_USER, any other is
// relative to the open key. Key and value names are matched without regard to case. Every
// change reaches the store on disk before the call returns, and every read sees what the store
// holds then, changes of other instances included. Trailing and doubled backslashes in a path
// are ignored. While no key is open, values are those of HKEY_CURRENT_USER itself.
class Registry {
public:
    // The store at $XDG_CONFIG_HOME/gorvane/HKEY_CURRENT_USER.reg (~/.config when unset).
    Registry();
    // An empty pointer means the default store.
    explicit Registry(std::shared_ptr<Store> store);
    ~Registry();

    // Opens a key, creating it (and its parents) when canCreate is set. False when the key is
    // missing and may not be created, or when it can't be created; the open key stays as it was.
    // A created key is written at once, as a key line of its own when it holds no values.
    bool OpenKey(std::string_view key, bool canCreate);
    void CloseKey();
    // The open key's path below HKEY_CURRENT_USER, without leading backslash; empty when none.
    const std::string& CurrentPath() const { return current_; }

    bool KeyExists(std::string_view key) const;
    bool ValueExists(std::string_view name) const;
    std::optional<Value> ReadValue(std::string_view name) const;

    // The text of a string or expandable-string value, up to its first zero byte; empty when the
    // value is missing. Any other type throws platform::Error "Invalid data type for '<name>'".
    std::string ReadString(std::string_view name) const;
    // Throws platform::Error "Failed to set data for '<name>'" when the store can't be written.
    void WriteString(std::string_view name, std::string_view text);
    // Creates a key; throws platform::Error "Failed to create key <key>" when it can't.
    void CreateKey(std::string_view key);

private:
    std::string Resolve(std::string_view key) const;

    std::shared_ptr<Store> store_;
    std::string current_;
};

} // namespace platform::registry
