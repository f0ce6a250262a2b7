/*
 * Finds the user's home and configuration folders from the environment, with the password database
 * as fallback for home, and creates a folder along with its missing parents.
 */
#include "platform/files/UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::files {

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0')
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return found->pw_dir;
    return {};
}

std::string ConfigFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as an unset one is.
    std::string folder = config != nullptr && config[0] == '/' ? std::string(config) : HomeFolder() + "/.config";
    return folder + "/gorvane";
}

bool MakeFolders(const std::string& folder, unsigned permissions)
{
    // "/a/b/c" is made as "/a", "/a/b", "/a/b/c"; the search starts at 1 to skip the root's slash,
    // and npos makes the last prefix the whole path.
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        std::string prefix = folder.substr(0, end);
        struct stat status {};
        bool present = ::stat(prefix.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        // EEXIST may mean that another process was quicker, or that a plain file has the name; the
        // stat after the loop decides.
        if (!present && ::mkdir(prefix.c_str(), static_cast<mode_t>(permissions)) != 0 && errno != EEXIST)
            return false;
        if (end == std::string::npos)
            break;
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0)
        return false;
    if (!S_ISDIR(status.st_mode)) {
        // stat succeeded and set no errno, so a caller that reads it gets the reason from here.
        errno = ENOTDIR;
        return false;
    }
    return true;
}

} // namespace platform::files
