#include "net/velasock/openssl/TrustStore.h"

#include <openssl/err.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace net::trust {
namespace {

// What names the store: each variable's value, or that it is unset.
struct Place {
    bool hasFile = false;
    std::string file;
    bool hasFolder = false;
    std::string folder;

    static Place Now()
    {
        Place place;
        if (const char* file = std::getenv(X509_get_default_cert_file_env())) {
            place.hasFile = true;
            place.file = file;
        }
        if (const char* folder = std::getenv(X509_get_default_cert_dir_env())) {
            place.hasFolder = true;
            place.folder = folder;
        }
        return place;
    }
    bool operator==(const Place&) const = default;
};

struct Kept {
    std::mutex mutex;
    Place place;
    StoreReference store;
};

Kept& KeptStore()
{
    // Never destroyed: a check may run while the static objects are destroyed at exit.
    static Kept* const kept = new Kept;
    return *kept;
}

StoreReference Read()
{
    StoreReference store(X509_STORE_new());
    if (store == nullptr)
        return nullptr;
    // The bundle file is read whole here; the hashed folder is looked into for an issuer only
    // when a chain needs one, and what it finds stays in the store.
    X509_STORE_set_default_paths(store.get());
    // A missing file or folder leaves an empty store, which trusts nothing: not a failure.
    ERR_clear_error();
    return store;
}

} // namespace

StoreReference SystemStore()
{
    Kept& kept = KeptStore();
    const Place place = Place::Now();
    std::lock_guard lock(kept.mutex);
    if (kept.store == nullptr || !(kept.place == place)) {
        StoreReference store = Read();
        if (store == nullptr)
            return nullptr;
        kept.store = std::move(store);
        kept.place = place;
    }
    X509_STORE_up_ref(kept.store.get());
    return StoreReference(kept.store.get());
}

} // namespace net::trust
