#include "platform/registry/Key.h"

#include "platform/registry/KeyName.h"

#include <utility>

namespace platform::registry {

Key::Key(std::string name) : name_(std::move(name)) {}

Key* Key::FindSubkey(std::string_view name)
{
    for (auto& subkey : subkeys_) {
        if (SameName(subkey.name_, name))
            return &subkey;
    }
    return nullptr;
}

const Key* Key::Find(std::string_view path) const
{
    return const_cast<Key*>(this)->Find(path);
}

Key* Key::Find(std::string_view path)
{
    Key* key = this;
    for (const auto& name : SplitKeyPath(path)) {
        key = key->FindSubkey(name);
        if (key == nullptr)
            return nullptr;
    }
    return key;
}

Key& Key::Make(std::string_view path, bool list, bool* made)
{
    if (made != nullptr)
        *made = false;
    // Each step appends only to the subkeys of the key just reached, so `key` stays valid.
    Key* key = this;
    for (auto& name : SplitKeyPath(path)) {
        Key* subkey = key->FindSubkey(name);
        if (subkey == nullptr) {
            subkey = &key->subkeys_.emplace_back(std::move(name));
            subkey->listed_ = list;
            if (made != nullptr)
                *made = true;
        }
        key = subkey;
    }
    return *key;
}

const Value* Key::FindValue(std::string_view name) const
{
    for (const auto& entry : values_) {
        if (SameName(entry.name, name))
            return &entry.value;
    }
    return nullptr;
}

bool Key::SetValue(std::string_view name, Value value)
{
    for (auto& entry : values_) {
        if (SameName(entry.name, name)) {
            if (entry.value == value)
                return false;
            entry.value = std::move(value);
            return true;
        }
    }
    values_.push_back({std::string(name), std::move(value)});
    return true;
}

} // namespace platform::registry
