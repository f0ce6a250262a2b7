#include "platform/files/WinPath.h"

#include "platform/ansi/TextCase.h"
#include "platform/ansi/Utf8.h"

#include <cstdlib>
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::files {
namespace {

// One component of the path being built, in host bytes. `resolved` says that it names an
// existing entry in its real spelling; after the first one that does not, matching stops.
struct Component {
    std::string name;
    bool resolved;
};

struct Start {
    std::string root;            // host folder the components hang from; "/" or no trailing slash
    std::vector<Component> base; // components that ".." may climb back over
    bool valid = true;
};

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsFolder(const std::string& hostPath)
{
    struct stat status {};
    return ::stat(hostPath.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::geteuid()))
        return entry->pw_dir;
    return "/";
}


std::string Join(const std::string& root, const std::vector<Component>& components)
{
    std::string path = root;
    for (const Component& component : components) {
        if (path.empty() || path.back() != '/')
            path += '/';
        path += component.name;
    }
    return path;
}

std::vector<Component> SplitHostPath(const std::string& hostPath)
{
    std::vector<Component> components;
    std::size_t begin = 0;
    while (begin < hostPath.size()) {
        std::size_t end = hostPath.find('/', begin);
        if (end == std::string::npos)
            end = hostPath.size();
        if (end > begin)
            components.push_back({hostPath.substr(begin, end - begin), true});
        begin = end + 1;
    }
    return components;
}

// Where the path starts, and the rest of it after the drive or the leading separator.
Start StartOf(std::string_view& path, const std::string& prefix)
{
    if (path.size() >= 2 && IsLetter(path[0]) && path[1] == ':') {
        char letter = static_cast<char>(path[0] | 0x20);
        path.remove_prefix(2);
        Start start{prefix + "/dosdevices/" + letter + ":", {}};
        start.valid = IsFolder(start.root);
        return start;
    }
    if (!path.empty() && path[0] == '/')
        return {"/", {}};
    if (!path.empty() && path[0] == '\\') {
        // Two backslashes begin a network share, which this host does not have.
        if (path.size() >= 2 && IsSeparator(path[1]))
            return {"", {}, false};
        Start start{prefix + "/dosdevices/c:", {}};
        start.valid = IsFolder(start.root);
        return start;
    }
    std::string current;
    if (char* folder = ::getcwd(nullptr, 0)) {
        current = folder;
        std::free(folder);
    }
    return {"/", SplitHostPath(current)};
}

bool SameIgnoringCase(const std::string& wanted, const std::string& entry)
{
    // A name that is not valid UTF-8 can only be matched exactly.
    return platform::ansi::IsUtf8(entry) && platform::ansi::IsUtf8(wanted) && platform::ansi::SameText(wanted, entry);
}

// The real spelling of `name` in `folder`, or empty when nothing there matches it. Of several
// names that differ only in case, the exact one wins, then the first in byte order, so that
// the answer never depends on the order in which the folder lists them.
std::string Match(const std::string& folder, const std::string& name)
{
    std::string exact = Join(folder, {{name, true}});
    struct stat status {};
    if (::lstat(exact.c_str(), &status) == 0)
        return name;

    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return {};
    std::string best;
    while (const dirent* entry = ::readdir(listing)) {
        std::string candidate = entry->d_name;
        if (candidate == "." || candidate == "..")
            continue;
        if ((best.empty() || candidate < best) && SameIgnoringCase(name, candidate))
            best = candidate;
    }
    ::closedir(listing);
    return best;
}

} // namespace

// Read at every call, so that a changed environment takes effect at once.
std::string WinePrefix()
{
    const char* prefix = std::getenv("WINEPREFIX");
    std::string folder = prefix && *prefix ? std::string(prefix) : HomeFolder() + "/.wine";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string HostPath(std::string_view windowsPath)
{
    return HostPathIn(WinePrefix(), windowsPath);
}

std::string HostPathIn(const std::string& prefix, std::string_view windowsPath)
{
    Start start = StartOf(windowsPath, prefix);
    if (!start.valid)
        return {};

    std::vector<Component> components = std::move(start.base);
    std::size_t begin = 0;
    while (begin <= windowsPath.size()) {
        std::size_t end = begin;
        while (end < windowsPath.size() && !IsSeparator(windowsPath[end]))
            ++end;
        std::string_view text = windowsPath.substr(begin, end - begin);
        begin = end + 1;

        if (text.empty() || text == ".")
            continue;
        if (text == "..") {
            // Never above the root, as on Windows "C:\.." is "C:\".
            if (!components.empty())
                components.pop_back();
            continue;
        }
        std::string name(text);
        if (components.empty() || components.back().resolved) {
            std::string real = Match(Join(start.root, components), name);
            if (!real.empty()) {
                components.push_back({real, true});
                continue;
            }
        }
        components.push_back({name, false});
    }
    return Join(start.root, components);
}

bool FileExists(std::string_view windowsPath)
{
    std::string hostPath = HostPath(windowsPath);
    struct stat status {};
    return !hostPath.empty() && ::stat(hostPath.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace platform::files
