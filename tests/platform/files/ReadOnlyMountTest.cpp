#include "platform/files/File.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {
namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;
using Access = File::Access;
using Share = File::Share;

std::string ProcFile(pid_t pid, const char* name)
{
    return "/proc/" + std::to_string(pid) + "/" + name;
}

pid_t ParentOf(pid_t pid)
{
    std::ifstream in(ProcFile(pid, "stat"));
    std::string line;
    std::getline(in, line);
    // The command name in parentheses may hold spaces; the state and the parent follow it.
    auto close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(close + 1));
    std::string state;
    pid_t parent = 0;
    fields >> state >> parent;
    return parent;
}

// The id of the mount that a process sees at "/"; mount ids are unique across namespaces.
// Empty when the process's mount table cannot be read.
std::string RootMountId(pid_t pid)
{
    std::ifstream in(ProcFile(pid, "mountinfo"));
    std::string line, root;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, source, target;
        fields >> id >> parent >> device >> source >> target;
        if (target == "/")
            root = id;
    }
    return root;
}

// Whether `pid` is seen to live in another mount namespace than this process: by the
// namespace itself where this process may look at it, else by the mount at "/" (a namespace
// made inside a user namespace cannot look at the namespaces outside it).
bool InOtherMountNamespace(pid_t pid, const struct stat& ownNamespace, const std::string& ownRoot)
{
    struct stat theirs {};
    if (::stat(ProcFile(pid, "ns/mnt").c_str(), &theirs) == 0)
        return theirs.st_ino != ownNamespace.st_ino || theirs.st_dev != ownNamespace.st_dev;
    std::string root = RootMountId(pid);
    return !root.empty() && !ownRoot.empty() && root != ownRoot;
}

// Mounting is only safe where it cannot reach the rest of the machine: in a mount namespace
// made for this process and its children, as the test script makes with unshare. That holds
// when an ancestor (init included) is seen to live in another one. An ancestor that this
// process may not look at proves nothing either way, and where nothing differs the machine
// is left alone.
bool InPrivateMountNamespace()
{
    struct stat own {};
    if (::stat("/proc/self/ns/mnt", &own) != 0)
        return false;
    std::string ownRoot = RootMountId(::getpid());
    for (pid_t pid = ParentOf(::getpid()); pid > 0; pid = ParentOf(pid)) {
        if (InOtherMountNamespace(pid, own, ownRoot))
            return true;
        if (pid == 1)
            break;
    }
    return false;
}

// The folder bound read-only onto itself while the object lives.
class ReadOnlyBind {
public:
    explicit ReadOnlyBind(std::string folder) : folder_(std::move(folder))
    {
        // Nothing mounted here may propagate out of this namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        if (::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return;
        mounted_ = true;
        readOnly_ = ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                            nullptr) == 0;
    }
    ~ReadOnlyBind()
    {
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
    }
    ReadOnlyBind(const ReadOnlyBind&) = delete;
    ReadOnlyBind& operator=(const ReadOnlyBind&) = delete;

    bool readOnly() const { return readOnly_; }

private:
    std::string folder_;
    bool mounted_ = false;
    bool readOnly_ = false;
};

TEST(ReadOnlyMountTest, WritingAndReplacingAreDenied)
{
    if (::geteuid() != 0 || !InPrivateMountNamespace())
        GTEST_SKIP() << "needs root in a private mount namespace (run under unshare --mount)";
    testsupport::TempDir temp;
    std::string folder = temp / "mounted";
    std::string path = folder + "/filters.pce";
    WriteFile(path, "rule\r\n");
    ReadOnlyBind bind(folder);
    ASSERT_TRUE(bind.readOnly()) << "cannot bind " << folder << " read-only";

    File writer = File::Open(path, Access::ReadWrite, Share::Read);
    EXPECT_FALSE(writer.isOpen());
    EXPECT_EQ(writer.error(), kAccessDenied);

    File reader = File::Open(path, Access::Read, Share::None);
    ASSERT_TRUE(reader.isOpen()) << reader.error();
    EXPECT_FALSE(reader.Replace("new"));
    EXPECT_EQ(reader.error(), kAccessDenied);
    EXPECT_EQ(ReadFile(path), "rule\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()), 1);
}

} // namespace
} // namespace platform::files
