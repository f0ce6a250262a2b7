#pragma once

// Keeping secrets out of core files. A process that holds a password must not leave it in a
// core file that lands where others may read it, nor let a debugger of the same user attach
// without the rights to do so.
namespace platform::secrets {

// From now until the program ends, no core file is written for this process and no other
// process of the user may read its memory. Call it before a secret is first read; calling it
// again changes nothing. Its children inherit it until they run another program.
void KeepOutOfCoreDumps();

} // namespace platform::secrets
