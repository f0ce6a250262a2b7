#include "platform/ui/FontConfiguration.h"

#include <dlfcn.h>

#include <system_error>

namespace platform::ui {
namespace {

// Fontconfig as Qt's GUI module has loaded it: the same library, so the same configuration that
// Qt asks for later. Its start is safe to call from any thread; a second caller takes what the
// first one read.
using FcInitFunction = int (*)();

FcInitFunction LoadedFcInit()
{
    return reinterpret_cast<FcInitFunction>(::dlsym(RTLD_DEFAULT, "FcInit"));
}

} // namespace

FontConfigurationReader::FontConfigurationReader()
{
    const FcInitFunction init = LoadedFcInit();
    if (init == nullptr)
        return;
    try {
        reader_ = std::thread([init] { init(); });
    } catch (const std::system_error&) {
        // Without a thread Qt reads the configuration itself, as it would anyway.
    }
}

FontConfigurationReader::~FontConfigurationReader()
{
    Wait();
}

void FontConfigurationReader::Wait()
{
    if (reader_.joinable())
        reader_.join();
}

} // namespace platform::ui
