#include "platform/winsock/Faults.h"

#include "platform/seam/Replaceable.h"

namespace platform::winsock {
namespace {

Replaceable<int(HostCall)>& CurrentFaults()
{
    static Replaceable<int(HostCall)> faults([](HostCall) { return 0; });
    return faults;
}

} // namespace

FaultFunction SetFaults(FaultFunction faults)
{
    return CurrentFaults().Replace(std::move(faults));
}

int TakeFault(HostCall call)
{
    return CurrentFaults()(call);
}

} // namespace platform::winsock
