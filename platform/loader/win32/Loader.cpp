// Loading libraries on Windows: the system's loader, which looks in the program's folder and
// the system's. A library is asked for an entry point by its ordinal, as the system allows.
#include "platform/loader/Loader.h"

#include <windows.h>

#include <string>

namespace platform::loader {
namespace {

std::string& ThreadLoadFailure()
{
    thread_local std::string failure;
    return failure;
}

std::string SystemText(DWORD error)
{
    char* text = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result = length != 0 && text != nullptr ? std::string(text, length) : std::string();
    ::LocalFree(text);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' '))
        result.pop_back();
    if (result.empty())
        result = "error " + std::to_string(error);
    return result;
}

::HMODULE Native(HMODULE module)
{
    return reinterpret_cast<::HMODULE>(module);
}

} // namespace

std::string SharedObjectName(const std::string& libraryName)
{
    return libraryName;
}

HMODULE LoadLibraryA(const std::string& name)
{
    std::string& failure = ThreadLoadFailure();
    failure.clear();
    if (name.empty()) {
        failure = "\"\" names no library";
        return 0;
    }
    ::HMODULE module = ::LoadLibraryA(name.c_str());
    if (module == nullptr) {
        failure = name + ": " + SystemText(::GetLastError());
        return 0;
    }
    return reinterpret_cast<HMODULE>(module);
}

std::string LoadFailure()
{
    return ThreadLoadFailure();
}

void* GetProcAddress(HMODULE module, std::uint16_t ordinal)
{
    if (module == 0 || ordinal == 0)
        return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(Native(module), MAKEINTRESOURCEA(ordinal)));
}

bool FreeLibrary(HMODULE module)
{
    return module != 0 && ::FreeLibrary(Native(module)) != 0;
}

UINT SetErrorMode(UINT mode)
{
    return ::SetErrorMode(mode);
}

} // namespace platform::loader
