// Fuzz target for the reading of Thunderbird's profiles.ini. For any bytes, the default profile
// is none or a folder that a Path= or Default= of the file names (relative to the folder of
// profiles.ini, or absolute), the same whichever line ends the file uses and with a byte-order
// mark before it; and the profiles that a folder outside every profile is checked against are
// each such a folder too, read from a real file. Built for libFuzzer with clang (scripts/fuzz.sh),
// and run over its corpus and mutations of it by the test suite.
#include "app/rules/ThunderbirdProfiles.h"
#include "platform/files/TextLines.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

std::string Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// True when some line of the text is `key=folder`, white space around either side aside.
bool Names(std::string_view text, std::string_view key, const std::string& folder)
{
    for (const std::string& line : platform::files::SplitTextLines(text)) {
        const auto equals = line.find('=');
        if (equals != std::string::npos && Trimmed(std::string_view(line).substr(0, equals)) == key &&
            Trimmed(std::string_view(line).substr(equals + 1)) == folder)
            return true;
    }
    return false;
}

// The folder is none, or one that a Path= or Default= of the file names, as it is written or
// below `home`.
bool NamedByTheFile(std::string_view text, const std::string& home, const std::string& folder)
{
    if (folder.empty())
        return true;
    std::string named = folder;
    if (folder.starts_with(home + "/") && !(Names(text, "Path", folder) || Names(text, "Default", folder)))
        named = folder.substr(home.size() + 1);
    return Names(text, "Path", named) || Names(text, "Default", named);
}

const std::string& Home()
{
    static const std::string home = [] {
        std::string base = fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
        std::string folder = base + "/profiles-fuzz-" + std::to_string(::getpid());
        fs::create_directories(folder);
        static const std::string removed = folder;
        std::atexit([] { fs::remove_all(removed); });
        return folder;
    }();
    return home;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace gorvane::rules;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string home = "/home/u/.thunderbird";
    const std::string folder = DefaultProfileFolder(platform::files::SplitTextLines(text), home);
    Check(NamedByTheFile(text, home, folder), "the default profile is one the file names");

    if (text.find('\r') == std::string_view::npos) {
        std::string crLf;
        for (char c : text)
            crLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        Check(DefaultProfileFolder(platform::files::SplitTextLines(crLf), home) == folder, "CR LF reads the same");
    }
    if (!text.starts_with("\xEF\xBB\xBF")) {
        const std::string marked = "\xEF\xBB\xBF" + std::string(text);
        Check(DefaultProfileFolder(platform::files::SplitTextLines(marked), home) == folder,
              "a byte-order mark changes nothing");
    }

    if (size <= 64 * 1024) {
        std::ofstream(Home() + "/profiles.ini", std::ios::binary | std::ios::trunc)
            .write(text.data(), static_cast<std::streamsize>(size));
        for (const std::string& profile : ProfilesOfAccount("/nowhere/Mailboxes", Home())) {
            Check(!profile.empty(), "no profile without a folder");
            Check(NamedByTheFile(text, Home(), profile), "every profile is one the file names");
        }
    }
    return 0;
}
