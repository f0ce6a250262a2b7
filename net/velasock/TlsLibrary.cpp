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

std::unique_ptr<TlsChannel> TlsLibrary::Open(const ServerIdentity& server, const std::string& trustedFingerprint,
                                             std::string& failure)
{
    std::lock_guard lock(mutex_);
    if (make_ == nullptr) {
        const std::string file = name_.find('/') == std::string::npos ? loader::SharedObjectName(name_) : name_;
        if (module_ == 0) {
            module_ = loader::LoadLibrary(name_);
            if (module_ == 0) {
                failure = "cannot load " + file + ": " + loader::LoadFailure();
                return nullptr;
            }
        }
        make_ = reinterpret_cast<tls_entries::MakeChannel>(loader::GetProcAddress(module_, tls_entries::kMakeChannelOrdinal));
        if (make_ == nullptr) {
            failure = file + " offers no TLS channel";
            return nullptr;
        }
    }
    return std::unique_ptr<TlsChannel>(make_(server, trustedFingerprint));
}

} // namespace net
