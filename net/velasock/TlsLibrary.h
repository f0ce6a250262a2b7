#pragma once

#include "net/velasock/ServerIdentity.h"
#include "net/velasock/TlsChannel.h"
#include "net/velasock/TlsEntries.h"
#include "platform/loader/Loader.h"

#include <memory>
#include <mutex>
#include <string>

// TlsLibrary: the library that makes TLS channels, loaded through the project's loader when a
// connection first asks for a channel, and kept until the process ends. A library that cannot
// be loaded, or that lacks the factory, gives no channel and says why; the next request tries
// again.
namespace net {

class TlsLibrary {
public:
    // `name` as the loader takes it: a library name, or a path.
    explicit TlsLibrary(std::string name);
    ~TlsLibrary();
    TlsLibrary(const TlsLibrary&) = delete;
    TlsLibrary& operator=(const TlsLibrary&) = delete;

    // The program's own, libgorvane_tls.so.
    static TlsLibrary& Program();

    // A new channel (see TlsChannel), or null with `failure` set to why there is none. Every
    // channel must end before its library does.
    std::unique_ptr<TlsChannel> Open(const ServerIdentity& server, const std::string& trustedFingerprint,
                                     std::string& failure);
    // Loads the library and makes ready what channels start from, and the system's trust store
    // when `trustStore` says a certificate will be checked against it, so that the first
    // channel finds them made; safe on any thread, alongside Open. A library that cannot be
    // loaded is left for Open to report.
    void Prepare(bool trustStore);

private:
    // Under mutex_: loads the library and finds its factory; false with `failure` set when not.
    bool LoadLocked(std::string& failure);

    std::string name_;
    std::mutex mutex_;
    platform::loader::HMODULE module_ = 0;
    tls_entries::MakeChannel make_ = nullptr;
    tls_entries::Prepare prepare_ = nullptr;
};

} // namespace net
