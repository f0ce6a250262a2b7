#include "app/NotificationFile.h"

#include "platform/ui/Application.h"

namespace gorvane {

std::string ChangeFileExt(const std::string& path, const std::string& extension)
{
    auto nameStart = path.find_last_of("\\/:");
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    auto dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        return path + extension;
    return path.substr(0, dot) + extension;
}

std::string NotificationFilePath()
{
    return ChangeFileExt(platform::ui::Application::ExeName(), ".dat");
}

} // namespace gorvane
