#include "platform/shell/XdgMime.h"

#include "platform/shell/ProcessRunner.h"

#include <string_view>
#include <utility>
#include <vector>

namespace platform::shell {
namespace {

// The first line of an answer, up to any ";": some back ends add parameters to a type
// ("text/plain; charset=us-ascii") or list several desktop files.
std::string FirstField(std::string_view output)
{
    std::string_view field = output.substr(0, output.find_first_of(";\n"));
    const auto notSpace = [](char c) { return c != ' ' && c != '\t' && c != '\r'; };
    while (!field.empty() && !notSpace(field.front()))
        field.remove_prefix(1);
    while (!field.empty() && !notSpace(field.back()))
        field.remove_suffix(1);
    return std::string(field);
}

std::string Ask(std::vector<std::string> arguments)
{
    const ProcessResult result = RunProcess({"xdg-mime", std::move(arguments), {}, true});
    if (!result.started || result.exitCode != 0)
        return {};
    return FirstField(result.output);
}

} // namespace

std::string QueryFileType(const std::string& hostPath)
{
    return Ask({"query", "filetype", hostPath});
}

std::string QueryDefaultApplication(const std::string& mimeType)
{
    return Ask({"query", "default", mimeType});
}

} // namespace platform::shell
