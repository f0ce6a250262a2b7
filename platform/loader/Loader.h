#pragma once

#include <cstdint>
#include <string>

// Loading a library while the program runs, and fetching its entry points by ordinal.
//
// A name without a "/" is a Windows library name: "WSOCK32.DLL" means the project's own
// libwsock32.so, looked for in the program's folder and then in the installed library
// folder. A name with a "/" is a host path used as given. Windows paths ("C:\...") name no
// library here.
namespace platform::loader {

using HMODULE = std::uintptr_t; // 0: nothing loaded; every handle of a loaded library is >= 32
using UINT = std::uint32_t;

constexpr UINT kSEM_FAILCRITICALERRORS = 0x0001;
constexpr UINT kSEM_NOOPENFILEERRORBOX = 0x8000;

// Loading the same file again gives the same handle and needs one more FreeLibrary.
HMODULE LoadLibraryA(const std::string& name);
// Why this thread's last LoadLibrary gave 0, in the dynamic loader's words (each place looked
// in, joined by "; "); empty after one that loaded.
std::string LoadFailure();
void* GetProcAddress(HMODULE module, std::uint16_t ordinal);
bool FreeLibrary(HMODULE module);

// The process's error mode; returns the previous one. Nothing here shows a dialog box, so
// the mode is only kept.
UINT SetErrorMode(UINT mode);

// The file that a Windows library name maps to (without looking whether it exists).
std::string SharedObjectName(const std::string& libraryName);

} // namespace platform::loader
