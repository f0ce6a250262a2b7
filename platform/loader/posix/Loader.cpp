/*
 * Maps library names to shared objects, opens them with dlopen and gives out numeric handles for
 * them. LoadLibraryA tries the candidate paths in order and records the opened object in a table
 * guarded by a mutex, where GetProcAddress and FreeLibrary find it again. Entry points come from
 * one lookup function that a library exports, called with the ordinal. The text of a failed load
 * is kept per thread, while the table and the error mode belong to the whole process.
 */
#include "platform/loader/Loader.h"

#include "platform/ansi/TextCase.h"
#include "platform/loader/OrdinalExport.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

namespace platform::loader {
namespace {

// `references` counts the loads not yet matched by FreeLibrary; the entry leaves the table when it
// reaches 0.
struct LoadedLibrary {
    void* object = nullptr; // the dynamic loader's handle
    int references = 0;
};

struct Modules {
    std::mutex mutex;
    // Above 2^31, as the handles of a real loader may be: a caller that takes a handle for a
    // signed 32-bit number finds out at once.
    HMODULE next = 0x80000000;
    std::map<HMODULE, LoadedLibrary> byHandle;
};

Modules& TheModules()
{
    static Modules modules;
    return modules;
}

std::string& ThreadLoadFailure()
{
    thread_local std::string failure;
    return failure;
}

std::atomic<UINT>& ErrorMode()
{
    static std::atomic<UINT> mode{0};
    return mode;
}

// Empty when the link cannot be read; a bare library name then has no candidate paths.
std::string ProgramFolder()
{
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

std::vector<std::string> CandidatePaths(const std::string& name)
{
    // Tested first, so a name with a slash is a host path even if it also holds a backslash or a
    // colon.
    if (name.find('/') != std::string::npos)
        return {name};
    if (name.find('\\') != std::string::npos || name.find(':') != std::string::npos || name.empty())
        return {};
    const std::string file = SharedObjectName(name);
    const std::string folder = ProgramFolder();
    if (folder.empty())
        return {};
    // Beside the program (the build tree, a portable copy), then the installed library folder.
    const auto installed = std::filesystem::path(folder) / GORVANE_LIBRARY_DIR_FROM_PROGRAM / file;
    return {folder + "/" + file, installed.lexically_normal().string()};
}

// The dynamic loader also looks through the libraries that one needs; a library offers only
// the entry points that it defines itself.
bool DefinedIn(void* object, void* symbol)
{
    link_map* own = nullptr;
    link_map* holder = nullptr;
    Dl_info info{};
    if (::dlinfo(object, RTLD_DI_LINKMAP, &own) != 0)
        return false;
    if (::dladdr1(symbol, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) == 0)
        return false;
    // A loaded object has a single link_map, so equal pointers mean that the library itself
    // defines the symbol.
    return own != nullptr && own == holder;
}

} // namespace

std::string SharedObjectName(const std::string& libraryName)
{
    std::string base = platform::ansi::LowerCase(libraryName);
    // "WSOCK32.DLL" becomes "libwsock32.so"; a bare ".dll" has nothing before the ending, keeps it
    // and becomes "lib.dll.so".
    if (base.size() > 4 && base.ends_with(".dll"))
        base.resize(base.size() - 4);
    return "lib" + base + ".so";
}

HMODULE LoadLibraryA(const std::string& name)
{
    std::string& failure = ThreadLoadFailure();
    failure.clear();
    const std::vector<std::string> paths = CandidatePaths(name);
    if (paths.empty())
        failure = "\"" + name + "\" names no library";
    for (const std::string& path : paths) {
        // RTLD_NOW makes an unresolved function fail here, not at its first call. RTLD_LOCAL keeps
        // the library's symbols out of later lookups by others, which matters as the libraries
        // share one export name.
        void* object = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (object == nullptr) {
            const char* why = ::dlerror();
            if (!failure.empty())
                failure += "; ";
            failure += why != nullptr ? why : path + ": cannot be loaded";
            continue;
        }
        failure.clear();
        Modules& modules = TheModules();
        std::lock_guard lock(modules.mutex);
        // dlopen returns the same pointer for a library that is already open, so searching by
        // object finds the handle given before.
        for (auto& [handle, library] : modules.byHandle) {
            if (library.object == object) {
                ++library.references;
                return handle;
            }
        }
        const HMODULE handle = modules.next;
        // The counter moves on from 0x80000000 to 0x80010000, so a freed handle is not given to
        // the next library loaded.
        modules.next += 0x10000;
        modules.byHandle.emplace(handle, LoadedLibrary{object, 1});
        return handle;
    }
    return 0;
}

std::string LoadFailure()
{
    return ThreadLoadFailure();
}

void* GetProcAddress(HMODULE module, std::uint16_t ordinal)
{
    void* object = nullptr;
    {
        Modules& modules = TheModules();
        std::lock_guard lock(modules.mutex);
        const auto found = modules.byHandle.find(module);
        if (found == modules.byHandle.end())
            return nullptr;
        // The lock ends with this block, before the library's own code runs; the caller's
        // reference is what keeps the library loaded during the lookup.
        object = found->second.object;
    }
    void* const symbol = ::dlsym(object, kOrdinalExportName);
    if (symbol == nullptr || !DefinedIn(object, symbol))
        return nullptr;
    return reinterpret_cast<OrdinalLookup>(symbol)(ordinal);
}

bool FreeLibrary(HMODULE module)
{
    void* object = nullptr;
    {
        Modules& modules = TheModules();
        std::lock_guard lock(modules.mutex);
        const auto found = modules.byHandle.find(module);
        if (found == modules.byHandle.end())
            return false;
        object = found->second.object;
        if (--found->second.references == 0)
            modules.byHandle.erase(found);
    }
    // Called even while references remain, since each successful load made its own dlopen, which
    // needs one dlclose.
    return ::dlclose(object) == 0;
}

UINT SetErrorMode(UINT mode)
{
    return ErrorMode().exchange(mode);
}

} // namespace platform::loader
