#include "app/options/FirstStartCheck.h"

#include <filesystem>
#include <system_error>

namespace gorvane::options {

bool NothingStoredYet(const std::string& settingsFile)
{
    std::error_code error;
    const bool exists = std::filesystem::exists(settingsFile, error);
    // A file that cannot even be looked at is no first start's: the load says what is wrong.
    return !error && !exists;
}

} // namespace gorvane::options
