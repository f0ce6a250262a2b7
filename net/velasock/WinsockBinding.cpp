// The component's binding to the sockets library: loading it by name, fetching its entry
// points by ordinal into the shared table, starting and stopping it.
#include "net/velasock/VelaSocket.h"

#include "net/velasock/WinsockEntries.h"

namespace net {
namespace {

namespace loader = platform::loader;

constexpr const char* kDefaultLibrary = "WSOCK32.DLL";
constexpr std::size_t kMaxLibraryName = 255;
constexpr platform::winsock::WORD kVersion11 = 0x0101;

} // namespace

bool TVelaSocket::LoadWinsock(const std::string& LibraryName)
{
    Loaded = false;
    const loader::UINT previousMode = loader::SetErrorMode(0);
    loader::SetErrorMode(loader::kSEM_NOOPENFILEERRORBOX);
    LibHandle = loader::LoadLibraryA(LibraryName.empty() ? std::string(kDefaultLibrary)
                                                        : LibraryName.substr(0, kMaxLibraryName));
    loader::SetErrorMode(previousMode);
    // A handle is an unsigned value; a real loader gives out handles above 2^31.
    if (LibHandle < 32)
        return false;
    // A library that lacks an entry stays loaded: the table may already point into it.
    for (const std::uint16_t ordinal : platform::winsock::kOrdinals) {
        void* address = loader::GetProcAddress(LibHandle, ordinal);
        if (address == nullptr)
            return false;
        platform::winsock::StoreEntry(Winsock(), ordinal, address);
    }
    Loaded = true;
    return true;
}

bool TVelaSocket::StartWinsock()
{
    if (Started)
        return true;
    if (!Loaded)
        LoadWinsock("");
    if (Loaded && Winsock().WSAStartup(kVersion11, &WSAData) == 0)
        Started = true;
    return Started;
}

void TVelaSocket::CleanupWinsock()
{
    if (!Started)
        return;
    Started = false;
    Winsock().WSACleanup();
}

void TVelaSocket::UnloadWinsock()
{
    if (Started)
        CleanupWinsock();
    if (Loaded) {
        loader::FreeLibrary(LibHandle);
        Loaded = false;
    }
}

} // namespace net
