#include "platform/loader/Loader.h"

#include "platform/winsock/Api.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace platform::loader {
namespace {

namespace entry = platform::winsock::entry;

std::filesystem::path ProgramFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// The file on disk that holds a loaded function.
std::filesystem::path FileHolding(void* function)
{
    Dl_info info{};
    if (::dladdr(function, &info) == 0 || info.dli_fname == nullptr)
        return {};
    return info.dli_fname;
}

// Releases a library when the test ends, also when an assertion ends it early.
class Loaded {
public:
    explicit Loaded(const std::string& name) : handle_(LoadLibraryA(name)) {}
    ~Loaded()
    {
        if (handle_ != 0)
            FreeLibrary(handle_);
    }
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;
    HMODULE Handle() const { return handle_; }

private:
    HMODULE handle_;
};

TEST(LoaderTest, FindsTheSocketsLibraryBesideTheProgramWhateverTheNamesCase)
{
    for (const char* name : {"WSOCK32.DLL", "wsock32.dll", "Wsock32", "wsock32", "WSOCK32.dll"}) {
        Loaded library(name);
        ASSERT_GE(library.Handle(), 32u) << name;
        void* htonsEntry = GetProcAddress(library.Handle(), 9);
        ASSERT_NE(htonsEntry, nullptr) << name;
        EXPECT_TRUE(std::filesystem::equivalent(FileHolding(htonsEntry), ProgramFolder() / "libwsock32.so"))
            << name << " came from " << FileHolding(htonsEntry);
        EXPECT_EQ(reinterpret_cast<entry::htons>(htonsEntry)(0x1234), 0x3412) << name;
    }
}

TEST(LoaderTest, NamesThatNameNoLibraryGiveZero)
{
    const char* names[] = {
        "",
        "NOSUCHLIB.DLL",
        "C:\\WINDOWS\\SYSTEM\\WSOCK32.DLL",
        "SYSTEM\\WSOCK32.DLL",
        "C:WSOCK32.DLL",
        "WSOCK32.DLL:stream",
        "./WSOCK32.DLL",                        // a path is used as given, never mapped
        "/nonexistent/folder/libwsock32.so",
    };
    for (const char* name : names) {
        EXPECT_EQ(LoadLibraryA(name), 0u) << name;
        EXPECT_NE(LoadFailure(), "") << name;
    }
}

// A library found nowhere is told by each place looked in, in the dynamic loader's words; a
// load that succeeds leaves nothing to tell.
TEST(LoaderTest, ALoadThatFindsNothingSaysWhereItLookedAndWhy)
{
    ASSERT_EQ(LoadLibraryA("NOSUCHLIB.DLL"), 0u);
    const std::string failure = LoadFailure();
    const std::string beside = (ProgramFolder() / "libnosuchlib.so").string();
    EXPECT_TRUE(failure.starts_with(beside + ": cannot open shared object file")) << failure;
    const std::size_t installed = failure.find("; /");
    ASSERT_NE(installed, std::string::npos) << failure;
    EXPECT_NE(failure.find("/gorvane/libnosuchlib.so: cannot open shared object file", installed), std::string::npos)
        << failure;
    EXPECT_EQ(failure.find("/../"), std::string::npos) << "the installed folder's path is a plain one: " << failure;

    const Loaded library("WSOCK32.DLL");
    ASSERT_GE(library.Handle(), 32u);
    EXPECT_EQ(LoadFailure(), "");
}

TEST(LoaderTest, APathIsUsedAsGivenAndMeetsTheSameLibrary)
{
    const Loaded byName("WSOCK32.DLL");
    const Loaded byPath(SOCKETS_LIBRARY_PATH);
    const std::string relative = std::filesystem::relative(SOCKETS_LIBRARY_PATH).string();
    const Loaded byRelativePath(relative.find('/') == std::string::npos ? "./" + relative : relative);

    ASSERT_GE(byName.Handle(), 32u);
    EXPECT_EQ(byPath.Handle(), byName.Handle());
    EXPECT_EQ(byRelativePath.Handle(), byName.Handle());
}

TEST(LoaderTest, EachLoadNeedsItsOwnFree)
{
    const HMODULE first = LoadLibraryA("WSOCK32.DLL");
    const HMODULE second = LoadLibraryA("wsock32");
    ASSERT_GE(first, 32u);
    EXPECT_EQ(second, first);

    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_NE(GetProcAddress(first, 116), nullptr) << "still loaded once";
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetProcAddress(first, 116), nullptr) << "released";
    EXPECT_FALSE(FreeLibrary(first));
}

TEST(LoaderTest, GetProcAddressAnswersExactlyTheOrdinalsTheLibraryHas)
{
    const Loaded library("WSOCK32.DLL");
    ASSERT_GE(library.Handle(), 32u);
    for (const std::uint16_t ordinal : platform::winsock::kOrdinals)
        EXPECT_NE(GetProcAddress(library.Handle(), ordinal), nullptr) << ordinal;
    for (const std::uint16_t ordinal : {0, 24, 50, 58, 100, 117, 151, 500, 1000, 65535})
        EXPECT_EQ(GetProcAddress(library.Handle(), ordinal), nullptr) << ordinal;

    // Distinct ordinals are distinct functions.
    EXPECT_NE(GetProcAddress(library.Handle(), 115), GetProcAddress(library.Handle(), 116));
}

TEST(LoaderTest, GetProcAddressFindsNothingWithoutALoadedLibrary)
{
    EXPECT_EQ(GetProcAddress(0, 116), nullptr);
    EXPECT_EQ(GetProcAddress(0x12345678, 116), nullptr);
    EXPECT_FALSE(FreeLibrary(0));
    EXPECT_FALSE(FreeLibrary(0x12345678));
}

TEST(LoaderTest, ALibraryOffersOnlyItsOwnEntriesNotThoseOfWhatItNeeds)
{
    const Loaded user("WSOCK32_USER.DLL");
    ASSERT_GE(user.Handle(), 32u) << "libwsock32_user.so beside the program";
    for (const std::uint16_t ordinal : {1, 9, 116})
        EXPECT_EQ(GetProcAddress(user.Handle(), ordinal), nullptr) << ordinal;
}

TEST(LoaderTest, SetErrorModeReturnsThePreviousMode)
{
    const UINT original = SetErrorMode(kSEM_FAILCRITICALERRORS);
    EXPECT_EQ(SetErrorMode(kSEM_FAILCRITICALERRORS | kSEM_NOOPENFILEERRORBOX), kSEM_FAILCRITICALERRORS);
    EXPECT_EQ(SetErrorMode(0), kSEM_FAILCRITICALERRORS | kSEM_NOOPENFILEERRORBOX);
    EXPECT_EQ(SetErrorMode(original), 0u);
}

TEST(LoaderTest, SharedObjectNameMapsAWindowsLibraryName)
{
    const struct {
        const char* windowsName;
        const char* file;
    } cases[] = {
        {"WSOCK32.DLL", "libwsock32.so"},
        {"wsock32.dll", "libwsock32.so"},
        {"Wsock32", "libwsock32.so"},
        {"WSOCK32.Dll", "libwsock32.so"},
        {"INETMAIL.DLL.DLL", "libinetmail.dll.so"}, // only the last extension goes
        {"CTL3D.DRV", "libctl3d.drv.so"},           // other extensions stay
        {"DLL", "libdll.so"},
        {"ÄRGER.DLL", "libärger.so"}, // letters beyond ASCII change case too
        {"ΣΟΦΊΑ.DLL", "libσοφία.so"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(SharedObjectName(row.windowsName), row.file) << row.windowsName;
}

} // namespace
} // namespace platform::loader
