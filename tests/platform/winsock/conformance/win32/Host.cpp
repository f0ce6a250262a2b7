#include "tests/platform/winsock/conformance/Host.h"

#include <windows.h>

namespace conformance {

// Wine's ntdll says its version through an export of its own, which Windows' has not.
bool UnderWine()
{
    const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

} // namespace conformance
