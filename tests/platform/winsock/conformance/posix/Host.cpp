#include "tests/platform/winsock/conformance/Host.h"

namespace conformance {

// On Linux the table meets the project's own library.
bool UnderWine()
{
    return false;
}

} // namespace conformance
