#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Where Thunderbird keeps its accounts, and whether it is running on them. Host paths.
//
// ~/.thunderbird/profiles.ini lists the profiles: an [Install...] section's Default= names the
// profile that the installed Thunderbird starts with, and a [Profile...] section with Default=1
// the one chosen before such sections existed. A profile's Path= is relative to ~/.thunderbird
// when its IsRelative=1. Each account has a folder of its own in the profile: ImapMail/<server>
// for IMAP, Mail/<server> for POP and Mail/Local Folders.
namespace gorvane::rules {

// ~/.thunderbird.
std::string ThunderbirdHome();

// The default profile's folder from the lines of a profiles.ini in `home`: the first
// [Install...] section's Default=, else the profile with Default=1, else the only profile.
// Empty when there is none.
std::string DefaultProfileFolder(const std::vector<std::string>& iniLines, const std::string& home);

// A profile that profiles.ini lists: its Name= and its folder.
struct ListedProfile {
    std::string name;
    std::string folder;
};

// Every profile of a profiles.ini in `home`, in the file's order but the default one
// (DefaultProfileFolder) first; none without a folder.
std::vector<ListedProfile> ListedProfiles(const std::vector<std::string>& iniLines, const std::string& home);

// The names of a folder's subfolders, as AccountFolders lists them; the default reads the disk.
using SubfolderLister = std::function<std::vector<std::string>(const std::string& folder)>;
// The account folders of a profile: those in ImapMail/, then those in Mail/, each by name,
// with Local Folders last, since it only receives mail that other accounts leave there. The
// unified folders' store (Mail/smart mailboxes) is no account.
std::vector<std::string> AccountFolders(const std::string& profileFolder, const SubfolderLister& subfolders = {});

// The account folders of the default profile in `home`; none without a profiles.ini.
std::vector<std::string> ThunderbirdAccountFolders(const std::string& home = ThunderbirdHome());

// True for a folder of a profile's Mail/ or ImapMail/, where Thunderbird keeps its accounts.
bool InAccountsOfAProfile(const std::string& folder);

// The profiles whose Thunderbird writes this account's filters: those it lies in, for a
// folder in a Mail/ or ImapMail/ (each folder above it that holds one, as the path is written
// and where its links really lead); for a folder kept elsewhere (an account's own local
// directory), which could be any profile's, every profile that profiles.ini in `home` lists,
// and so for a folder in a Mail/ or ImapMail/ when no folder above it is a listed profile.
std::vector<std::string> ProfilesOfAccount(const std::string& accountFolder,
                                           const std::string& home = ThunderbirdHome());

// True while a Thunderbird runs on the profile: its `lock` link names a process of this
// machine that runs ("address:+process id"), or another holds a lock on its .parentlock.
bool ProfileInUse(const std::string& profileFolder);

} // namespace gorvane::rules
