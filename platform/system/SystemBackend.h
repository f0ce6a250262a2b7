#pragma once

#include "platform/system/Clock.h"

// What a system's backend gives the portable part of this piece; not for use outside it.
namespace platform::system::backend {

WallTime ReadWallClock();

} // namespace platform::system::backend
