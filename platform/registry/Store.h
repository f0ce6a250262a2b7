#pragma once

#include "platform/registry/Key.h"
#include "platform/registry/Value.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace platform::registry {

// The settings file on disk (RegFileParser.h, RegFileFormatter.h). Several instances of the
// program may share it, and none of them must ever stop because of it, so nothing here throws:
// reads give what can be read, changes say whether they reached the disk.
//
// Reading takes the file as it is now: a missing file is an empty store, and so is one that is
// damaged or can't be read. A change is made under an exclusive lock on the lock file beside it
// (<file>.lock): the file is read again, so that what another instance wrote meanwhile is kept,
// the change is applied and the whole file is replaced atomically, with mode 0600, its folder
// made with mode 0700 when missing. A damaged or unreadable file is never overwritten: it is
// first renamed to <file>.damaged-<date>-<time> (with a number added when that name is taken)
// and the change starts from an empty store.
class Store {
public:
    static constexpr std::chrono::milliseconds kDefaultLockTimeout{3000};

    // The file at DefaultPath(), which reads the environment now.
    Store();
    explicit Store(std::string path);

    // $XDG_CONFIG_HOME/gorvane/HKEY_CURRENT_USER.reg, or ~/.config/gorvane/... when that variable
    // is unset, empty or not an absolute path.
    static std::string DefaultPath();

    const std::string& Path() const { return path_; }
    // How long a change waits for another instance to release the lock before it fails.
    void SetLockTimeout(std::chrono::milliseconds timeout) { lockTimeout_ = timeout; }

    // The keys below HKEY_CURRENT_USER, as children of the returned key.
    Key Load() const;

    // Applies `change` to the keys read under the lock; it returns whether it changed anything,
    // and nothing is written when it didn't. False when the change could not be written.
    bool Update(const std::function<bool(Key& root)>& change);

    // Makes a key and its missing parents (a path below HKEY_CURRENT_USER).
    bool CreateKey(std::string_view path);
    // Sets a value, making its key when missing.
    bool SetValue(std::string_view keyPath, std::string_view name, const Value& value);

private:
    std::string path_;
    std::chrono::milliseconds lockTimeout_ = kDefaultLockTimeout;
};

} // namespace platform::registry
