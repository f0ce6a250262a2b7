#include "tests/install/RunPath.h"

#include "tests/install/ProcessRun.h"

#include <fstream>
#include <regex>

namespace installtest {

RunPath RunPathOf(const std::string& file)
{
    const Finished dynamic = RunToEnd("readelf", {"--dynamic", "--wide", QString::fromStdString(file)});
    RunPath path;
    static const std::regex kEntry(R"(Library (?:runpath|rpath): \[([^\]]*)\])");
    std::smatch match;
    if (dynamic.exitCode != 0 || !std::regex_search(dynamic.out, match, kEntry))
        return path;
    path.found = true;
    const std::string text = match[1];
    std::size_t start = 0;
    for (std::size_t colon; (colon = text.find(':', start)) != std::string::npos; start = colon + 1)
        path.entries.push_back(text.substr(start, colon - start));
    path.entries.push_back(text.substr(start));
    return path;
}

bool IsElf(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    char magic[4] = {};
    return in.read(magic, sizeof magic) && std::string(magic, sizeof magic) == "\x7f" "ELF";
}

} // namespace installtest
