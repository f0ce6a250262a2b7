#include "platform/registry/Store.h"

#include "platform/files/AtomicWrite.h"
#include "platform/files/HostFolder.h"
#include "platform/registry/FileLock.h"
#include "platform/registry/RegFileFormatter.h"
#include "platform/registry/RegFileParser.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform::registry {
namespace {

constexpr unsigned kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

enum class FileState { Missing, Read, Unreadable };

struct FileContent {
    FileState state = FileState::Missing;
    std::string bytes;
};

FileContent ReadWholeFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {errno == ENOENT ? FileState::Missing : FileState::Unreadable, {}};
    FileContent content{FileState::Read, {}};
    char buffer[16384];
    for (;;) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            content = {FileState::Unreadable, {}};
            break;
        }
        if (count == 0)
            break;
        content.bytes.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return content;
}

// Makes the folder and any missing parent, private to the user as configuration folders are.
bool MakeFolders(const std::string& folder)
{
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        std::string prefix = folder.substr(0, end);
        struct stat status {};
        bool present = ::stat(prefix.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        if (!present && ::mkdir(prefix.c_str(), kFolderMode) != 0 && errno != EEXIST)
            return false;
        if (end == std::string::npos)
            break;
    }
    struct stat status {};
    return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string Timestamp()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Renames from to `to` unless `to` exists. EEXIST when it does.
int RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // Some file systems can't rename without replacing. Every writer holds the lock, so
    // looking first is safe from the program's own instances.
    struct stat status {};
    if (::lstat(to.c_str(), &status) == 0)
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

bool MoveAside(const std::string& path)
{
    std::string base = path + ".damaged-" + Timestamp();
    for (int attempt = 1; attempt < 1000; ++attempt) {
        std::string target = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        int error = RenameNoReplace(path, target);
        if (error != EEXIST)
            return error == 0;
    }
    return false;
}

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

bool HasLineBreak(std::string_view name)
{
    return name.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

Store::Store() : path_(DefaultPath()) {}

Store::Store(std::string path) : path_(std::move(path)) {}

std::string Store::DefaultPath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder = config != nullptr && config[0] == '/' ? std::string(config) : HomeFolder() + "/.config";
    return folder + "/gorvane/HKEY_CURRENT_USER.reg";
}

Key Store::Load() const
{
    try {
        FileContent file = ReadWholeFile(path_);
        if (file.state == FileState::Read) {
            if (auto root = ParseRegFile(file.bytes))
                return std::move(*root);
        }
    } catch (...) {
        // Running out of memory on a huge file is one more way for it to be unreadable.
    }
    return Key();
}

bool Store::Update(const std::function<bool(Key& root)>& change)
{
    try {
        if (!MakeFolders(files::HostFolder(path_)))
            return false;
        FileLock lock(path_ + ".lock", lockTimeout_);
        if (!lock.Held())
            return false;

        FileContent file = ReadWholeFile(path_);
        Key root;
        bool damaged = file.state == FileState::Unreadable;
        if (file.state == FileState::Read) {
            auto parsed = ParseRegFile(file.bytes);
            if (parsed)
                root = std::move(*parsed);
            else
                damaged = true;
        }
        if (damaged && !MoveAside(path_))
            return false;

        if (!change(root) && !damaged)
            return true;
        return files::WriteAtomically(path_, FormatRegFile(root), kFileMode) == 0;
    } catch (...) {
        return false;
    }
}

bool Store::CreateKey(std::string_view path)
{
    if (HasLineBreak(path))
        return false;
    return Update([path](Key& root) {
        bool made = false;
        root.Make(path, true, &made);
        return made;
    });
}

bool Store::SetValue(std::string_view keyPath, std::string_view name, const Value& value)
{
    // The file holds one value per line; a name can't be escaped across a line break.
    if (HasLineBreak(keyPath) || HasLineBreak(name))
        return false;
    return Update([&](Key& root) {
        bool made = false;
        bool changed = root.Make(keyPath, true, &made).SetValue(name, value);
        return made || changed;
    });
}

} // namespace platform::registry
