// The settings on Windows: the system's registry under HKEY_CURRENT_USER, with the key and
// value names that the settings file has elsewhere. Text goes through the wide functions, so
// that it is kept whole whatever the system's code page.
#include <windows.h>

#include "platform/registry/Registry.h"

#include "platform/ansi/win32/WideText.h"
#include "platform/error/Error.h"
#include "platform/registry/KeyName.h"

#include <string>
#include <utility>
#include <vector>

namespace platform::registry {
namespace {

using ansi::win32::Utf8Text;

std::wstring Wide(std::string_view text)
{
    return ansi::win32::WideText(text);
}

// An open key of the system's, closed when it goes.
class OpenedKey {
public:
    OpenedKey() = default;
    ~OpenedKey()
    {
        if (key_ != nullptr)
            ::RegCloseKey(key_);
    }
    OpenedKey(const OpenedKey&) = delete;
    OpenedKey& operator=(const OpenedKey&) = delete;

    bool Open(const std::string& path) { return ::RegOpenKeyExW(HKEY_CURRENT_USER, Wide(path).c_str(), 0, KEY_READ, &key_) == ERROR_SUCCESS; }
    bool Create(const std::string& path)
    {
        return ::RegCreateKeyExW(HKEY_CURRENT_USER, Wide(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_READ | KEY_WRITE, nullptr, &key_, nullptr) == ERROR_SUCCESS;
    }
    HKEY Handle() const { return key_; }

private:
    HKEY key_ = nullptr;
};

} // namespace

// The system keeps the settings; no store of the program's own is used.
Registry::Registry() = default;

Registry::Registry(std::shared_ptr<Store> store) : store_(std::move(store)) {}

Registry::~Registry() = default;

std::string Registry::Resolve(std::string_view key) const
{
    return ResolveKeyPath(current_, key);
}

bool Registry::OpenKey(std::string_view key, bool canCreate)
{
    std::string path = Resolve(key);
    OpenedKey opened;
    if (!opened.Open(path) && !(canCreate && opened.Create(path)))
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
    OpenedKey opened;
    return opened.Open(Resolve(key));
}

bool Registry::ValueExists(std::string_view name) const
{
    return ReadValue(name).has_value();
}

std::optional<Value> Registry::ReadValue(std::string_view name) const
{
    OpenedKey opened;
    if (!opened.Open(current_))
        return std::nullopt;
    const std::wstring wideName = Wide(name);
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExW(opened.Handle(), wideName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::string bytes(size, '\0');
    if (::RegQueryValueExW(opened.Handle(), wideName.c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(bytes.data()), &size) != ERROR_SUCCESS)
        return std::nullopt;
    bytes.resize(size);
    if (!HoldsText(type))
        return Value{type, std::move(bytes)};
    std::wstring wide(bytes.size() / sizeof(wchar_t), L'\0');
    bytes.copy(reinterpret_cast<char*>(wide.data()), wide.size() * sizeof(wchar_t));
    // A string's data ends with its terminating zero, which the text does not hold.
    if (type == kString && !wide.empty() && wide.back() == L'\0')
        wide.pop_back();
    return Value{type, Utf8Text(wide)};
}

std::string Registry::ReadString(std::string_view name) const
{
    auto value = ReadValue(name);
    return value ? StringData(*value, name) : std::string();
}

void Registry::WriteString(std::string_view name, std::string_view text)
{
    OpenedKey opened;
    const std::wstring data = Wide(text);
    const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    if (!opened.Create(current_) ||
        ::RegSetValueExW(opened.Handle(), Wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                         bytes) != ERROR_SUCCESS)
        throw Error("Failed to set data for '" + std::string(name) + "'");
}

void Registry::CreateKey(std::string_view key)
{
    OpenedKey opened;
    if (!opened.Create(Resolve(key)))
        throw Error("Failed to create key " + std::string(key));
}

} // namespace platform::registry
