#include "platform/registry/KeyName.h"

#include "platform/ansi/TextCase.h"

#include <algorithm>

namespace platform::registry {

bool SameName(std::string_view a, std::string_view b)
{
    return ansi::SameText(a, b);
}

std::string FoldName(std::string_view name)
{
    return ansi::FoldCase(name);
}

std::vector<std::string> SplitKeyPath(std::string_view path)
{
    std::vector<std::string> names;
    while (!path.empty()) {
        auto slash = path.find('\\');
        std::string_view name = path.substr(0, slash);
        if (!name.empty())
            names.emplace_back(name);
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return names;
}

std::string JoinKeyPath(const std::vector<std::string>& names)
{
    std::string path;
    for (const auto& name : names) {
        if (!path.empty())
            path += '\\';
        path += name;
    }
    return path;
}

std::string ResolveKeyPath(std::string_view current, std::string_view key)
{
    std::vector<std::string> names;
    if (!key.starts_with('\\'))
        names = SplitKeyPath(current);
    for (auto& name : SplitKeyPath(key))
        names.push_back(std::move(name));
    return JoinKeyPath(names);
}

} // namespace platform::registry
