#include "platform/registry/Store.h"

#include "platform/files/AtomicWrite.h"
#include "platform/files/HostFolder.h"
#include "platform/files/UserFolders.h"
#include "platform/registry/FileLock.h"
#include "platform/registry/RegFileFormatter.h"
#include "platform/registry/RegFileParser.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform::registry {
namespace {

constexpr unsigned kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

StoreContent Failure(int error)
{
    StoreContent content;
    content.state = StoreContent::State::Failed;
    content.error = error;
    return content;
}

struct FileBytes {
    StoreContent content;
    std::string bytes; // the file as read, to keep a copy of it when it is damaged
};

int ReadAll(int fd, std::string& bytes)
{
    char buffer[65536];
    for (;;) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return errno;
        if (count == 0)
            return 0;
        bytes.append(buffer, static_cast<std::size_t>(count));
        // A file that grows while it is read is no more ours than one that was large before.
        if (bytes.size() > Store::kMaxFileSize)
            return 0;
    }
}

FileBytes ReadFile(const std::string& path)
{
    FileBytes file;
    StoreContent& content = file.content;
    // Not blocking, so that a FIFO put in the file's place can't hold the program up.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A file in the place of a folder on the way means there is no settings file either.
        if (errno != ENOENT && errno != ENOTDIR)
            content = Failure(errno);
        return file;
    }
    struct stat status {};
    int error = 0;
    if (::fstat(fd, &status) != 0) {
        error = errno;
    } else if (!S_ISREG(status.st_mode)) {
        content.damage = Damage::NotSettings;
    } else if (static_cast<std::uintmax_t>(status.st_size) > Store::kMaxFileSize) {
        content.damage = Damage::TooLarge;
    } else {
        error = ReadAll(fd, file.bytes);
        if (!error && file.bytes.size() > Store::kMaxFileSize)
            content.damage = Damage::TooLarge;
    }
    // The bytes are in; a failure to close a file that was only read can't change them.
    ::close(fd);
    if (error) {
        content = Failure(error);
        file.bytes.clear();
        return file;
    }
    content.state = StoreContent::State::Read;
    if (content.damage != Damage::None) {
        // Not read, or too large to be worth a copy: it is renamed aside rather than copied.
        file.bytes.clear();
        return file;
    }
    auto parsed = ParseRegFile(file.bytes);
    if (!parsed) {
        content.damage = Damage::NotSettings;
        return file;
    }
    content.root = std::move(parsed->root);
    if (parsed->unreadLines > 0) {
        content.damage = Damage::UnreadLines;
        content.firstUnreadLine = parsed->firstUnreadLine;
    }
    return file;
}

// Makes the folder and any missing parent, private to the user as configuration folders are.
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

int WriteCopy(const std::string& to, std::string_view bytes)
{
    int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kFileMode);
    if (fd < 0)
        return errno;
    int error = 0;
    while (!bytes.empty() && !error) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno != EINTR)
            error = errno;
        else if (written > 0)
            bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (error)
        ::unlink(to.c_str());
    return error;
}

// Keeps a damaged file under a name of its own, before the store's name gets a new file. What
// was read is written as a copy, so that the old file stays in place until the new one
// replaces it whole; what was not read (a file too large, or no file at all) is renamed.
// The name it was kept as, or empty with `error` set.
std::string SetAside(const std::string& path, const FileBytes& file, int& error)
{
    bool copy = !file.bytes.empty();
    std::string base = path + ".damaged-" + Timestamp();
    for (int attempt = 1; attempt < 1000; ++attempt) {
        std::string target = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        error = copy ? WriteCopy(target, file.bytes) : RenameNoReplace(path, target);
        if (error == 0)
            return target;
        if (error != EEXIST)
            return {};
    }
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
    return files::ConfigFolder() + "/HKEY_CURRENT_USER.reg";
}

StoreContent Store::Read() const
{
    try {
        return ReadFile(path_).content;
    } catch (...) {
        return Failure(ENOMEM);
    }
}

UpdateResult Store::Update(const std::function<bool(Key& root)>& change)
{
    UpdateResult result;
    auto fail = [&result](UpdateResult::Outcome outcome, int error) {
        result.outcome = outcome;
        result.error = error;
        return result;
    };
    try {
        if (!files::MakeFolders(files::HostFolder(path_), kFolderMode))
            return fail(UpdateResult::Outcome::NotReached, errno);
        FileLock lock(path_ + ".lock", lockTimeout_);
        if (!lock.Held())
            return fail(UpdateResult::Outcome::NotReached, lock.Error());

        FileBytes file = ReadFile(path_);
        StoreContent& content = file.content;
        // What can't be read now may be whole on disk: it is never replaced unseen.
        if (content.state == StoreContent::State::Failed)
            return fail(UpdateResult::Outcome::NotReached, content.error);
        if (content.damage != Damage::None) {
            int error = 0;
            result.keptAs = SetAside(path_, file, error);
            if (result.keptAs.empty())
                return fail(UpdateResult::Outcome::NotReached, error);
            result.damage = content.damage;
            result.firstUnreadLine = content.firstUnreadLine;
        }

        if (!change(content.root) && content.damage == Damage::None) {
            result.outcome = UpdateResult::Outcome::Unchanged;
            return result;
        }
        if (int error = files::WriteAtomically(path_, FormatRegFile(content.root), kFileMode))
            return fail(UpdateResult::Outcome::NotWritten, error);
        result.outcome = UpdateResult::Outcome::Written;
        return result;
    } catch (...) {
        // Running out of memory on a huge change is one more way for it not to be written.
        return fail(result.keptAs.empty() ? UpdateResult::Outcome::NotReached : UpdateResult::Outcome::NotWritten, ENOMEM);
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
           })
        .Succeeded();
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
           })
        .Succeeded();
}

} // namespace platform::registry
