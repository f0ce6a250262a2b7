#include "platform/shell/TextEditor.h"

#include "platform/shell/ProgramSearch.h"
#include "platform/shell/XdgMime.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::shell {
namespace {

// In the order they are tried: the editors of the common desktops first, then the light ones.
constexpr std::array<std::string_view, 10> kKnownEditors = {
    "gnome-text-editor", "gedit", "kate", "kwrite", "mousepad",
    "pluma", "xed", "featherpad", "leafpad", "geany",
};

// A file name that begins with "-" would be read as an option by the editor.
std::vector<std::string> FileArguments(const std::string& hostPath)
{
    if (hostPath.empty())
        return {};
    if (hostPath.front() == '-')
        return {"./" + hostPath};
    return {hostPath};
}

ProcessRequest Detached(std::string program, std::vector<std::string> arguments)
{
    return ProcessRequest{std::move(program), std::move(arguments), {}, false};
}

} // namespace

std::optional<ProcessRequest> TextEditorRequest(const std::string& hostPath)
{
    std::vector<std::string> files = FileArguments(hostPath);

    const std::string desktopFile = QueryDefaultApplication("text/plain");
    if (!desktopFile.empty()) {
        if (std::string launcher = FindProgram("gtk-launch"); !launcher.empty()) {
            std::vector<std::string> arguments{desktopFile};
            arguments.insert(arguments.end(), files.begin(), files.end());
            return Detached(std::move(launcher), std::move(arguments));
        }
    }

    for (std::string_view editor : kKnownEditors) {
        if (std::string program = FindProgram(std::string(editor)); !program.empty())
            return Detached(std::move(program), std::move(files));
    }

    if (!files.empty()) {
        if (std::string opener = FindProgram("xdg-open"); !opener.empty())
            return Detached(std::move(opener), std::move(files));
    }
    return std::nullopt;
}

} // namespace platform::shell
