#include "net/velasock/TlsLibrary.h"

namespace net {

namespace loader = platform::loader;

TlsLibrary::TlsLibrary(std::string name) : name_(std::move(name)) {}

TlsLibrary::~TlsLibrary()
{
    if (module_ != 0)
        loader::FreeLibrary(module_);
}

TlsLibrary& TlsLibrary::Program()
{
    // Never destroyed: a channel may outlive the static objects' destruction at exit.
    static TlsLibrary* const library = new TlsLibrary(tls_entries::kLibraryName);
    return *library;
}

bool TlsLibrary::LoadLocked(std::string& failure)
{
    if (make_ != nullptr)
        return true;
    const std::string file = name_.find('/') == std::string::npos ? loader::SharedObjectName(name_) : name_;
    if (module_ == 0) {
        module_ = loader::LoadLibraryA(name_);
        if (module_ == 0) {
            failure = "cannot load " + file + ": " + loader::LoadFailure();
            return false;
        }
    }
    make_ = reinterpret_cast<tls_entries::MakeChannel>(loader::GetProcAddress(module_, tls_entries::kMakeChannelOrdinal));
    if (make_ == nullptr) {
        failure = file + " offers no TLS channel";
        return false;
    }
    prepare_ = reinterpret_cast<tls_entries::Prepare>(loader::GetProcAddress(module_, tls_entries::kPrepareOrdinal));
    return true;
}

std::unique_ptr<TlsChannel> TlsLibrary::Open(const ServerIdentity& server, const std::string& trustedFingerprint,
                                             std::string& failure)
{
    tls_entries::MakeChannel make = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (!LoadLocked(failure))
            return nullptr;
        make = make_;
    }
    // Outside the lock, which guards the loading only: a preparation running meanwhile is not
    // held up, and what the factory shares it guards itself.
    return std::unique_ptr<TlsChannel>(make(server, trustedFingerprint));
}

void TlsLibrary::Prepare(bool trustStore)
{
    tls_entries::Prepare prepare = nullptr;
    {
        std::lock_guard lock(mutex_);
        std::string failure;
        if (!LoadLocked(failure))
            return;
        prepare = prepare_;
    }
    // Outside the lock: a channel opened meanwhile waits only for what it needs itself.
    if (prepare != nullptr)
        prepare(trustStore);
}

} // namespace net
