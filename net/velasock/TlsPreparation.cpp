#include "net/velasock/TlsPreparation.h"

#include <system_error>

namespace net {

TlsPreparation::TlsPreparation(TlsLibrary& library, bool trustStore)
{
    try {
        thread_ = std::thread([&library, trustStore] { library.Prepare(trustStore); });
    } catch (const std::system_error&) {
        // No thread to be had: the first channel makes it all, as it would unprepared.
    }
}

TlsPreparation::~TlsPreparation()
{
    if (thread_.joinable())
        thread_.join();
}

} // namespace net
