// The loader on Windows, with the system's own sockets library: bound by ordinal, as the
// socket component binds it.
#include "platform/loader/Loader.h"

#include "platform/winsock/Api.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace platform::loader {
namespace {

namespace ws = platform::winsock;

// Owns one load and gives it back on leaving the scope, which also covers an ASSERT that returns
// early. A failed load leaves 0, and then nothing is freed.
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

TEST(SystemLoaderTest, TheSystemsSocketsLibraryOffersEveryOrdinalOfTheInterface)
{
    const Loaded library("WSOCK32.DLL");
    ASSERT_GE(library.Handle(), 32u) << LoadFailure();
    EXPECT_EQ(LoadFailure(), "");
    for (const std::uint16_t ordinal : ws::kOrdinals)
        EXPECT_NE(GetProcAddress(library.Handle(), ordinal), nullptr) << ordinal;
    EXPECT_EQ(GetProcAddress(library.Handle(), 0), nullptr);
    EXPECT_EQ(GetProcAddress(0, 9), nullptr);
}

TEST(SystemLoaderTest, EntriesFetchedByOrdinalWork)
{
    const Loaded library("wsock32");
    ASSERT_GE(library.Handle(), 32u) << LoadFailure();
    const auto htons = reinterpret_cast<ws::entry::htons>(GetProcAddress(library.Handle(), 9));
    const auto inetAddr = reinterpret_cast<ws::entry::inet_addr>(GetProcAddress(library.Handle(), 10));
    const auto startup = reinterpret_cast<ws::entry::WSAStartup>(GetProcAddress(library.Handle(), 115));
    const auto cleanup = reinterpret_cast<ws::entry::WSACleanup>(GetProcAddress(library.Handle(), 116));
    // A null entry must stop the test here, because the lines below call through these pointers.
    ASSERT_TRUE(htons && inetAddr && startup && cleanup);
    EXPECT_EQ(htons(0x1234), 0x3412);
    // The address is in network order: memory holds 7F 00 00 01, which a little-endian machine
    // reads as 0x0100007F.
    EXPECT_EQ(inetAddr("127.0.0.1"), 0x0100007Fu);

    ws::WSADATA data;
    // The filler makes wVersion start as 0x5555, so reading 0x0101 afterwards proves that startup
    // wrote it.
    std::memset(&data, 0x55, sizeof data);
    ASSERT_EQ(startup(0x0101, &data), 0);
    EXPECT_EQ(data.wVersion, 0x0101);
    // Each successful startup needs one cleanup, so this also gives back what the test took.
    EXPECT_EQ(cleanup(), 0);
}

TEST(SystemLoaderTest, ALibraryThatIsNowhereGivesZeroAndSaysWhy)
{
    for (const char* name : {"", "NOSUCHLIB.DLL", "C:\\nonexistent\\folder\\WSOCK32.DLL"}) {
        EXPECT_EQ(LoadLibraryA(name), 0u) << name;
        EXPECT_NE(LoadFailure(), "") << name;
        if (name[0] != '\0') {
            // rfind with position 0 can match only at the very start, so the text must begin with
            // the name as given, then ": ". The empty name is left out of this check and only has
            // to produce some text.
            EXPECT_EQ(LoadFailure().rfind(std::string(name) + ": ", 0), 0u) << LoadFailure();
        }
    }
    EXPECT_FALSE(FreeLibrary(0));
}

TEST(SystemLoaderTest, TheErrorModeIsTheSystemsAndComesBack)
{
    // The mode found here is whatever the process already had, so it is kept and put back rather
    // than compared with a fixed value.
    const UINT before = SetErrorMode(kSEM_FAILCRITICALERRORS);
    EXPECT_EQ(SetErrorMode(before), kSEM_FAILCRITICALERRORS);
}

} // namespace
} // namespace platform::loader
