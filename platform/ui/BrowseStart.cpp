#include "platform/ui/BrowseStart.h"

#include "platform/files/HostFolder.h"
#include "platform/files/RealPath.h"
#include "platform/files/UserFolders.h"
#include "platform/files/WinPath.h"

namespace platform::ui {
namespace {

// The real path of the folder itself or of the nearest existing one above it; empty for none.
std::string NearestFolder(const std::string& named)
{
    if (named.empty())
        return {};
    std::string path = files::HostPath(named);
    while (!path.empty()) {
        if (files::IsHostFolder(path))
            return files::RealPath(path);
        std::string above = files::HostFolder(path);
        if (above == path)
            break;
        path = std::move(above);
    }
    return {};
}

} // namespace

std::string BrowseStart(const std::string& named, const std::string& otherwise)
{
    for (const std::string& candidate : {named, otherwise, files::HomeFolder()})
        if (std::string folder = NearestFolder(candidate); !folder.empty())
            return folder;
    return "/";
}

} // namespace platform::ui
