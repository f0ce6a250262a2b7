#include "app/options/ClientSearch.h"

#include "app/rules/RuleFileAccess.h"
#include "app/rules/ThunderbirdAccountNames.h"
#include "app/rules/ThunderbirdProfiles.h"
#include "platform/files/TextLines.h"
#include "platform/files/UserFolders.h"
#include "platform/files/WinPath.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace gorvane::options {
namespace {

namespace fs = std::filesystem;
using rules::BanClient;

constexpr std::size_t kMostProfiles = 8;
constexpr std::size_t kMostAccounts = 16;
constexpr std::size_t kMostNetscapeUsers = 8;
// A listing reads no further than this, so that a crowded folder costs no more than a small one.
constexpr std::size_t kMostListed = 1024;

// Where each client installs to, as Windows paths, and the rule file that shows it is there.
struct InstallPlace {
    BanClient client;
    const char* folder;
};
constexpr InstallPlace kInstallPlaces[] = {
    {BanClient::Pegasus, "C:\\PMAIL"},
    {BanClient::Pegasus, "C:\\Program Files\\PMAIL"},
    {BanClient::Pegasus, "C:\\Program Files (x86)\\PMAIL"},
    {BanClient::Eudora, "C:\\EUDORA"},
    {BanClient::Eudora, "C:\\Program Files\\Eudora"},
    {BanClient::Eudora, "C:\\Program Files (x86)\\Eudora"},
};
// Netscape keeps a folder for each of its users under these.
constexpr const char* kNetscapeUsers[] = {"C:\\Program Files\\Netscape\\Users",
                                          "C:\\Program Files (x86)\\Netscape\\Users"};

const rules::RuleFile& RuleFileOf(BanClient client)
{
    switch (client) {
    case BanClient::Pegasus: return rules::kPegasusFile;
    case BanClient::Eudora: return rules::kEudoraFile;
    default: return rules::kNetscapeFile;
    }
}

// The files, each call counted, and refused once the bound is reached.
class Checks {
public:
    explicit Checks(const SearchFiles& files) : files_(files) {}

    bool ReadLines(const std::string& path, std::vector<std::string>& lines)
    {
        return Take() && files_.readLines(path, lines);
    }
    bool IsFolder(const std::string& path) { return Take() && files_.isFolder(path); }
    bool IsFile(const std::string& path) { return Take() && files_.isFile(path); }
    std::vector<std::string> Folders(const std::string& path, std::size_t most)
    {
        return Take() ? files_.folders(path, most) : std::vector<std::string>();
    }
    std::string HostPathIn(const std::string& prefix, const std::string& windowsPath)
    {
        return Take() ? files_.hostPathIn(prefix, windowsPath) : std::string();
    }

private:
    bool Take()
    {
        if (made_ == kMostFileChecks)
            return false;
        ++made_;
        return true;
    }

    const SearchFiles& files_;
    std::size_t made_ = 0;
};

// A profile without a prefs.js that names its accounts (one Thunderbird has not yet run on):
// its accounts' folders by their names, as ThunderbirdProfiles.h orders them.
std::vector<rules::NamedAccount> AccountsOnDisk(Checks& checks, const std::string& profile)
{
    std::vector<rules::NamedAccount> accounts;
    const auto listed = [&checks](const std::string& parent) { return checks.Folders(parent, kMostAccounts); };
    for (std::string& folder : rules::AccountFolders(profile, listed)) {
        std::string name = folder.substr(folder.rfind('/') + 1);
        accounts.push_back({std::move(name), std::move(folder)});
    }
    if (accounts.size() > kMostAccounts)
        accounts.resize(kMostAccounts);
    return accounts;
}

void SearchThunderbird(Checks& checks, std::vector<FoundFolder>& found)
{
    const std::string home = rules::ThunderbirdHome();
    std::vector<std::string> ini;
    if (!checks.ReadLines(home + "/profiles.ini", ini))
        return;
    std::vector<rules::ListedProfile> profiles = rules::ListedProfiles(ini, home);
    if (profiles.size() > kMostProfiles)
        profiles.resize(kMostProfiles);
    for (const rules::ListedProfile& profile : profiles) {
        std::vector<std::string> prefs;
        std::vector<rules::NamedAccount> accounts;
        if (checks.ReadLines(profile.folder + "/prefs.js", prefs))
            accounts = rules::AccountsInPrefs(prefs, profile.folder, kMostAccounts);
        if (accounts.empty()) {
            accounts = AccountsOnDisk(checks, profile.folder);
        } else {
            // A folder is made when Thunderbird first opens the account.
            std::erase_if(accounts, [&](const rules::NamedAccount& account) { return !checks.IsFolder(account.folder); });
        }
        for (rules::NamedAccount& account : accounts)
            found.push_back({BanClient::Thunderbird, std::move(account.name), profile.name, std::move(account.folder)});
    }
}

// The box's text for a folder found in a prefix: its Windows path where the rule writers look
// in that prefix anyway, else the host path, which holds in any.
std::string BoxText(const std::string& prefix, const std::string& windowsFolder, const std::string& hostFolder)
{
    return prefix == platform::files::WinePrefix() ? windowsFolder : hostFolder;
}

void SearchWinePrefix(Checks& checks, const std::string& prefix, std::vector<FoundFolder>& found)
{
    if (checks.HostPathIn(prefix, "C:\\").empty())
        return;
    const auto look = [&](BanClient client, const std::string& folder) {
        const std::string file = checks.HostPathIn(prefix, folder + RuleFileOf(client).suffix);
        if (file.empty() || !checks.IsFile(file))
            return;
        std::string text = BoxText(prefix, folder, checks.HostPathIn(prefix, folder));
        found.push_back({client, text, {}, text});
    };
    for (const InstallPlace& place : kInstallPlaces)
        look(place.client, place.folder);
    for (const char* users : kNetscapeUsers) {
        const std::string hostUsers = checks.HostPathIn(prefix, users);
        if (hostUsers.empty())
            continue;
        for (const std::string& user : checks.Folders(hostUsers, kMostNetscapeUsers))
            look(BanClient::Netscape, std::string(users) + "\\" + user);
    }
}

std::vector<std::string> FoldersIn(const std::string& path, std::size_t most)
{
    std::vector<std::string> names;
    std::error_code error;
    std::size_t listed = 0;
    for (fs::directory_iterator it(path, error), end; !error && it != end && listed < kMostListed;
         it.increment(error), ++listed) {
        std::error_code statusError;
        if (it->is_directory(statusError))
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    if (names.size() > most)
        names.resize(most);
    return names;
}

} // namespace

SearchFiles SystemFiles()
{
    SearchFiles files;
    files.readLines = [](const std::string& path, std::vector<std::string>& lines) {
        unsigned error = 0;
        return platform::files::LoadTextLines(path, lines, error);
    };
    files.isFolder = [](const std::string& path) {
        std::error_code error;
        return fs::is_directory(path, error);
    };
    files.isFile = [](const std::string& path) {
        std::error_code error;
        return fs::is_regular_file(path, error);
    };
    files.folders = FoldersIn;
    files.hostPathIn = [](const std::string& prefix, const std::string& windowsPath) {
        return platform::files::HostPathIn(prefix, windowsPath);
    };
    return files;
}

std::vector<FoundFolder> FoundClients::Of(rules::BanClient client) const
{
    std::vector<FoundFolder> of;
    std::copy_if(folders.begin(), folders.end(), std::back_inserter(of),
                 [client](const FoundFolder& folder) { return folder.client == client; });
    return of;
}

std::vector<rules::BanClient> FoundClients::Clients() const
{
    std::vector<rules::BanClient> clients;
    for (const FoundFolder& folder : folders) {
        if (std::find(clients.begin(), clients.end(), folder.client) == clients.end())
            clients.push_back(folder.client);
    }
    return clients;
}

FoundClients SearchClients(const SearchFiles& files)
{
    Checks checks(files);
    FoundClients found;
    SearchThunderbird(checks, found.folders);
    std::vector<std::string> prefixes = {platform::files::WinePrefix()};
    if (const std::string usual = platform::files::HomeFolder() + "/.wine"; usual != prefixes.front())
        prefixes.push_back(usual);
    for (const std::string& prefix : prefixes)
        SearchWinePrefix(checks, prefix, found.folders);
    return found;
}

} // namespace gorvane::options
