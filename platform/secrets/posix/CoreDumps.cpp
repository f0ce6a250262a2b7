#include "platform/secrets/CoreDumps.h"

#include <sys/prctl.h>

namespace platform::secrets {

void KeepOutOfCoreDumps()
{
    // Linux's own setting, which no limit or core pattern can turn back on; it can't fail
    // with these arguments.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

} // namespace platform::secrets
