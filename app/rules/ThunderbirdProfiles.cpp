#include "app/rules/ThunderbirdProfiles.h"

#include "platform/files/LockProbe.h"
#include "platform/files/RealPath.h"
#include "platform/files/TextLines.h"
#include "platform/files/UserFolders.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

namespace gorvane::rules {
namespace {

namespace fs = std::filesystem;

using Section = std::map<std::string, std::string>;

struct IniSection {
    std::string name;
    Section values;
};

std::string Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// The sections in the order of the file. Keys are taken as written, as Thunderbird does.
std::vector<IniSection> ParseIni(const std::vector<std::string>& lines)
{
    std::vector<IniSection> sections;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (i == 0 && line.starts_with("\xEF\xBB\xBF"))
            line.remove_prefix(3);
        const std::string text = Trimmed(line);
        if (text.empty() || text.front() == ';' || text.front() == '#')
            continue;
        if (text.front() == '[' && text.back() == ']') {
            sections.push_back({text.substr(1, text.size() - 2), {}});
            continue;
        }
        const auto equals = text.find('=');
        if (equals == std::string::npos || sections.empty())
            continue;
        sections.back().values.emplace(Trimmed(text.substr(0, equals)), Trimmed(text.substr(equals + 1)));
    }
    return sections;
}

std::string ValueOf(const Section& section, const std::string& key)
{
    auto it = section.find(key);
    return it == section.end() ? std::string() : it->second;
}

std::string ProfileFolder(const std::string& path, bool relative, const std::string& home)
{
    if (path.empty())
        return {};
    return relative || path.front() != '/' ? home + "/" + path : path;
}

// A [Profile...] section's folder, as its Path= and IsRelative= give it.
std::string FolderOfProfile(const Section& profile, const std::string& home)
{
    return ProfileFolder(ValueOf(profile, "Path"), ValueOf(profile, "IsRelative") == "1", home);
}

std::vector<std::string> SubfolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code statusError;
        if (it->is_directory(statusError))
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

fs::path WithoutTrailingSlash(const std::string& folder)
{
    fs::path path(folder);
    return path.has_filename() ? path : path.parent_path();
}

bool IsAccountsFolderName(const std::string& name)
{
    return name == "Mail" || name == "ImapMail";
}

// The profiles that a folder lies in, nearest first: each folder above it that holds the
// Mail/ or ImapMail/ the folder is in (or is). Every one is taken, not only the nearest, since
// a store of mail may itself hold a folder named Mail. Taken from the path's text alone.
void AddProfilesAbove(const std::string& folder, std::vector<std::string>& profiles)
{
    if (folder.empty())
        return;
    for (fs::path path = WithoutTrailingSlash(fs::path(folder).lexically_normal().string());
         path.has_relative_path(); path = path.parent_path()) {
        if (!IsAccountsFolderName(path.filename().string()))
            continue;
        std::string profile = path.parent_path().string();
        if (!profile.empty() && std::find(profiles.begin(), profiles.end(), profile) == profiles.end())
            profiles.push_back(std::move(profile));
    }
}

// The process id of a lock link's target, "address:+id" (the "+" says that the holder locks
// .parentlock too); empty when the target has no such form.
std::optional<long> LockHolder(const std::string& target)
{
    const auto colon = target.rfind(':');
    if (colon == std::string::npos)
        return std::nullopt;
    std::string id = target.substr(colon + 1);
    if (!id.empty() && id.front() == '+')
        id.erase(0, 1);
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos || id.size() > 18)
        return std::nullopt;
    return std::strtol(id.c_str(), nullptr, 10);
}

} // namespace

std::string ThunderbirdHome()
{
    return platform::files::HomeFolder() + "/.thunderbird";
}

std::string DefaultProfileFolder(const std::vector<std::string>& iniLines, const std::string& home)
{
    const std::vector<IniSection> sections = ParseIni(iniLines);
    std::vector<const Section*> profiles;
    for (const IniSection& section : sections) {
        if (section.name.starts_with("Profile"))
            profiles.push_back(&section.values);
    }
    for (const IniSection& section : sections) {
        if (!section.name.starts_with("Install"))
            continue;
        const std::string path = ValueOf(section.values, "Default");
        if (path.empty())
            continue;
        // Written as the profile's own Path=, so the profile says how to read it.
        for (const Section* profile : profiles) {
            if (ValueOf(*profile, "Path") == path)
                return FolderOfProfile(*profile, home);
        }
        return ProfileFolder(path, false, home);
    }
    for (const Section* profile : profiles) {
        if (ValueOf(*profile, "Default") == "1")
            return FolderOfProfile(*profile, home);
    }
    return profiles.size() == 1 ? FolderOfProfile(*profiles.front(), home) : std::string();
}

std::vector<ListedProfile> ListedProfiles(const std::vector<std::string>& iniLines, const std::string& home)
{
    std::vector<ListedProfile> profiles;
    const std::string preferred = DefaultProfileFolder(iniLines, home);
    for (const IniSection& section : ParseIni(iniLines)) {
        if (!section.name.starts_with("Profile"))
            continue;
        ListedProfile profile{ValueOf(section.values, "Name"), FolderOfProfile(section.values, home)};
        if (profile.folder.empty())
            continue;
        if (profile.folder == preferred)
            profiles.insert(profiles.begin(), std::move(profile));
        else
            profiles.push_back(std::move(profile));
    }
    return profiles;
}

std::vector<std::string> AccountFolders(const std::string& profileFolder, const SubfolderLister& subfolders)
{
    std::vector<std::string> folders;
    std::optional<std::string> localFolders;
    for (const char* kind : {"ImapMail", "Mail"}) {
        const std::string parent = profileFolder + "/" + kind;
        for (const std::string& name : subfolders ? subfolders(parent) : SubfolderNames(parent)) {
            const bool mail = std::string_view(kind) == "Mail";
            // The unified folders' own store: a view of the others, which no filter runs on.
            if (mail && name == "smart mailboxes")
                continue;
            if (mail && name == "Local Folders")
                localFolders = parent + "/" + name;
            else
                folders.push_back(parent + "/" + name);
        }
    }
    if (localFolders)
        folders.push_back(*localFolders);
    return folders;
}

std::vector<std::string> ThunderbirdAccountFolders(const std::string& home)
{
    std::vector<std::string> lines;
    unsigned error = 0;
    if (!platform::files::LoadTextLines(home + "/profiles.ini", lines, error))
        return {};
    const std::string profile = DefaultProfileFolder(lines, home);
    return profile.empty() ? std::vector<std::string>() : AccountFolders(profile);
}

bool InAccountsOfAProfile(const std::string& folder)
{
    return IsAccountsFolderName(WithoutTrailingSlash(folder).parent_path().filename().string());
}

std::vector<std::string> ProfilesOfAccount(const std::string& accountFolder, const std::string& home)
{
    // A folder reached through a link (~/tbmail leading to <profile>/Mail/<server>, say) is
    // the profile's all the same: it is looked for both as the path is written and where the
    // path really leads, so that a link above the profile or below it hides it from neither.
    std::vector<std::string> profiles;
    AddProfilesAbove(accountFolder, profiles);
    AddProfilesAbove(platform::files::RealPath(accountFolder), profiles);
    std::vector<std::string> lines;
    unsigned error = 0;
    if (!platform::files::LoadTextLines(home + "/profiles.ini", lines, error))
        return profiles;
    std::vector<std::string> listed;
    for (const IniSection& section : ParseIni(lines)) {
        if (!section.name.starts_with("Profile"))
            continue;
        std::string profile = FolderOfProfile(section.values, home);
        if (!profile.empty())
            listed.push_back(std::move(profile));
    }
    // A folder above named Mail proves no profile (~/Mail of another program, or the store
    // that a profile's Mail links to): unless one of those found is a listed profile, the
    // folder could be any listed profile's.
    const auto isListed = [&listed](const std::string& profile) {
        const std::string real = platform::files::RealPath(profile);
        return std::any_of(listed.begin(), listed.end(), [&](const std::string& one) {
            return one == profile || (!real.empty() && platform::files::RealPath(one) == real);
        });
    };
    if (std::none_of(profiles.begin(), profiles.end(), isListed)) {
        for (std::string& profile : listed) {
            if (std::find(profiles.begin(), profiles.end(), profile) == profiles.end())
                profiles.push_back(std::move(profile));
        }
    }
    return profiles;
}

bool ProfileInUse(const std::string& profileFolder)
{
    std::error_code error;
    const fs::path link = fs::path(profileFolder) / "lock";
    if (fs::is_symlink(fs::symlink_status(link, error))) {
        const fs::path target = fs::read_symlink(link, error);
        if (!error) {
            if (std::optional<long> holder = LockHolder(target.string()); holder && platform::files::ProcessRuns(*holder))
                return true;
        }
    }
    return platform::files::LockedByAnother(profileFolder + "/.parentlock");
}

} // namespace gorvane::rules
