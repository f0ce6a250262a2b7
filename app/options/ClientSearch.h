#pragma once

#include "app/rules/BanAddress.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Looks for the mail clients of this user where they keep their rules: Thunderbird's profiles
// (profiles.ini) and their accounts, and Pegasus, Eudora and Netscape in the Wine prefixes
// ($WINEPREFIX and ~/.wine) in the folders they install to. It looks only there, never walks a
// folder, and makes at most kMostFileChecks checks, so that a home of any size costs the same.
namespace gorvane::options {

inline constexpr std::size_t kMostFileChecks = 300;

// What the search asks of the file system; each call is one check. Host paths.
struct SearchFiles {
    std::function<bool(const std::string& path, std::vector<std::string>& lines)> readLines;
    std::function<bool(const std::string& path)> isFolder;
    std::function<bool(const std::string& path)> isFile;
    // The names of the folders in a folder, in byte order, at most `most` of them.
    std::function<std::vector<std::string>(const std::string& path, std::size_t most)> folders;
    // A Windows path in a Wine prefix, as platform/files maps it; empty when its drive is missing.
    std::function<std::string(const std::string& prefix, const std::string& windowsPath)> hostPathIn;
};

// The file system itself.
SearchFiles SystemFiles();

struct FoundFolder {
    rules::BanClient client;
    std::string name;    // a Thunderbird account's own name; the folder box's text for the others
    std::string profile; // the name of a Thunderbird account's profile
    std::string folder;  // the text for the client's folder box
};

struct FoundClients {
    // Thunderbird's accounts (those of its default profile first), then Pegasus's, Eudora's and
    // Netscape's folders.
    std::vector<FoundFolder> folders;

    std::vector<FoundFolder> Of(rules::BanClient client) const;
    // Each client found once, in the order of `folders`.
    std::vector<rules::BanClient> Clients() const;
};

FoundClients SearchClients(const SearchFiles& files = SystemFiles());

} // namespace gorvane::options
