// Fuzz target for the reading of the settings file: whatever bytes it reads, writing what it
// read and reading that back gives the same keys and values, every line understood, and
// writing that again gives the same bytes. Built for libFuzzer with clang, and run over its
// corpus and mutations of it by the test suite.
#include "platform/registry/Key.h"
#include "platform/registry/RegFileFormatter.h"
#include "platform/registry/RegFileParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using platform::registry::Key;

[[noreturn]] void Broken(const char* what, const std::string& path)
{
    std::fprintf(stderr, "written and read back, %s differs at \"%s\"\n", what, path.c_str());
    std::abort();
}

void ExpectSame(const Key& read, const Key& readBack, const std::string& path)
{
    if (read.Name() != readBack.Name())
        Broken("a key's name", path);
    // A key that holds nothing and is listed by no line needs none in the file either.
    if (read.Listed() != readBack.Listed() && (!read.Values().empty() || read.Listed()))
        Broken("whether a key is listed", path);
    if (read.Values().size() != readBack.Values().size())
        Broken("the number of values", path);
    for (std::size_t i = 0; i < read.Values().size(); ++i) {
        const auto& value = read.Values()[i];
        const auto& valueBack = readBack.Values()[i];
        if (value.name != valueBack.name || value.value != valueBack.value)
            Broken("a value", path + "\\" + value.name);
    }
    if (read.Subkeys().size() != readBack.Subkeys().size())
        Broken("the number of subkeys", path);
    for (std::size_t i = 0; i < read.Subkeys().size(); ++i)
        ExpectSame(read.Subkeys()[i], readBack.Subkeys()[i], path + "\\" + read.Subkeys()[i].Name());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto read = platform::registry::ParseRegFile(input);
    if (!read)
        return 0;
    const std::string written = platform::registry::FormatRegFile(read->root);
    const auto readBack = platform::registry::ParseRegFile(written);
    if (!readBack) {
        std::fprintf(stderr, "the written file is not taken for a registry export\n");
        std::abort();
    }
    if (readBack->unreadLines != 0) {
        std::fprintf(stderr, "line %zu of the written file is not understood\n", readBack->firstUnreadLine);
        std::abort();
    }
    ExpectSame(read->root, readBack->root, "HKEY_CURRENT_USER");
    if (platform::registry::FormatRegFile(readBack->root) != written) {
        std::fprintf(stderr, "writing what was read back gives other bytes\n");
        std::abort();
    }
    return 0;
}
