#include "tests/platform/winsock/Winsock.h"

namespace winsocktest {

Winsock::Winsock() : module_(platform::loader::LoadLibraryA("WSOCK32.DLL"))
{
    for (const std::uint16_t ordinal : platform::winsock::kOrdinals) {
        void* address = EntryPoint(ordinal);
        if (address == nullptr)
            complete_ = false;
        else
            platform::winsock::StoreEntry(*this, ordinal, address);
    }
}

Winsock::~Winsock()
{
    if (module_ != 0)
        platform::loader::FreeLibrary(module_);
}

void* Winsock::EntryPoint(std::uint16_t ordinal) const
{
    return platform::loader::GetProcAddress(module_, ordinal);
}

} // namespace winsocktest
