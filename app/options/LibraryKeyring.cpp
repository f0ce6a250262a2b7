// The desktop's keyring as the program holds it: a stand-in that loads the keyring library
// through the project's loader on the first read or write, and hands every call on to the
// keyring that library makes. Until then neither QtKeychain nor Qt's D-Bus module is mapped.
#include "app/options/KeyringEntries.h"
#include "app/options/PasswordKeeper.h"
#include "platform/loader/Loader.h"

namespace gorvane::options {
namespace {

namespace loader = platform::loader;

class LibraryKeyring final : public Keyring {
public:
    explicit LibraryKeyring(std::string libraryName) : libraryName_(std::move(libraryName)) {}
    ~LibraryKeyring() override
    {
        keyring_.reset();
        // The library stays mapped (it is linked so): its D-Bus connection outlives this keyring.
        if (module_ != 0)
            loader::FreeLibrary(module_);
    }

    Outcome Write(const std::string& key, const std::string& password) override
    {
        return Loaded() ? keyring_->Write(key, password) : Outcome::Unavailable;
    }

    Outcome Read(const std::string& key, std::string& password) override
    {
        return Loaded() ? keyring_->Read(key, password) : Outcome::Unavailable;
    }

private:
    // A library that cannot be loaded is a desktop without a keyring; the next call tries again.
    bool Loaded()
    {
        if (keyring_)
            return true;
        if (module_ == 0)
            module_ = loader::LoadLibraryA(libraryName_);
        if (module_ == 0)
            return false;
        const auto make = reinterpret_cast<keyring_entries::MakeKeyring>(
            loader::GetProcAddress(module_, keyring_entries::kMakeKeyringOrdinal));
        if (make != nullptr)
            keyring_.reset(make());
        return keyring_ != nullptr;
    }

    std::string libraryName_;
    loader::HMODULE module_ = 0;
    std::unique_ptr<Keyring> keyring_;
};

} // namespace

std::unique_ptr<Keyring> DesktopKeyring()
{
    return DesktopKeyring(keyring_entries::kLibraryName);
}

std::unique_ptr<Keyring> DesktopKeyring(const std::string& libraryName)
{
    return std::make_unique<LibraryKeyring>(libraryName);
}

} // namespace gorvane::options
