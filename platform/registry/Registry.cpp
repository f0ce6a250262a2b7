#include "platform/registry/Registry.h"

#include "platform/error/Error.h"
#include "platform/registry/KeyName.h"
#include "platform/registry/Store.h"

#include <utility>
#include <vector>

namespace platform::registry {

Registry::Registry() : Registry(nullptr) {}

Registry::Registry(std::shared_ptr<Store> store) : store_(store ? std::move(store) : std::make_shared<Store>()) {}

Registry::~Registry() = default;

std::string Registry::Resolve(std::string_view key) const
{
    return ResolveKeyPath(current_, key);
}

bool Registry::OpenKey(std::string_view key, bool canCreate)
{
    std::string path = Resolve(key);
    if (store_->Read().root.Find(path) == nullptr && !(canCreate && store_->CreateKey(path)))
        return false;
    current_ = std::move(path);
    return true;
}

void Registry::CloseKey()
{
    current_.clear();
}

bool Registry::KeyExists(std::string_view key) const
{
    return store_->Read().root.Find(Resolve(key)) != nullptr;
}

bool Registry::ValueExists(std::string_view name) const
{
    return ReadValue(name).has_value();
}

std::optional<Value> Registry::ReadValue(std::string_view name) const
{
    Key root = store_->Read().root;
    const Key* key = root.Find(current_);
    if (key == nullptr)
        return std::nullopt;
    const Value* value = key->FindValue(name);
    if (value == nullptr)
        return std::nullopt;
    return *value;
}

std::string Registry::ReadString(std::string_view name) const
{
    auto value = ReadValue(name);
    return value ? StringData(*value, name) : std::string();
}

void Registry::WriteString(std::string_view name, std::string_view text)
{
    if (!store_->SetValue(current_, name, Value{kString, std::string(text)}))
        throw Error("Failed to set data for '" + std::string(name) + "'");
}

void Registry::CreateKey(std::string_view key)
{
    std::string path = Resolve(key);
    // A key that exists needs no change, so it needs no lock either.
    if (store_->Read().root.Find(path) == nullptr && !store_->CreateKey(path))
        throw Error("Failed to create key " + std::string(key));
}

} // namespace platform::registry
