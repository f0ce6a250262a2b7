#include "platform/shell/TextEditor.h"

#include "platform/shell/ProgramSearch.h"
#include "platform/shell/ShellResults.h"
#include "platform/shell/XdgMime.h"

#include <array>
#include <cstdlib>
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

ProcessRequest Detached(std::string program, std::vector<std::string> arguments, int watchMs = 0)
{
    return ProcessRequest{std::move(program), std::move(arguments), {}, false, watchMs};
}

// The user's own editor for a terminal, $VISUAL before $EDITOR, split at spaces ("emacs -nw")
// without a shell; empty when neither is set.
std::vector<std::string> UsersTerminalEditor()
{
    for (const char* variable : {"VISUAL", "EDITOR"}) {
        const char* value = std::getenv(variable);
        std::vector<std::string> words;
        std::string word;
        for (const char* c = value ? value : ""; ; ++c) {
            if (*c == ' ' || *c == '\t' || *c == '\0') {
                if (!word.empty())
                    words.push_back(std::move(word));
                word.clear();
                if (*c == '\0')
                    break;
            } else {
                word += *c;
            }
        }
        if (!words.empty())
            return words;
    }
    return {};
}

// Debian's choice of terminal first, then the common desktops' own.
constexpr std::array<std::string_view, 5> kTerminals = {
    "x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "xterm",
};

std::optional<ProcessRequest> TerminalEditorRequest(const std::vector<std::string>& files)
{
    std::vector<std::string> editor = UsersTerminalEditor();
    if (editor.empty())
        return std::nullopt;
    for (std::string_view terminal : kTerminals) {
        if (std::string program = FindProgram(std::string(terminal)); !program.empty()) {
            std::vector<std::string> arguments{"-e"};
            arguments.insert(arguments.end(), editor.begin(), editor.end());
            arguments.insert(arguments.end(), files.begin(), files.end());
            return Detached(std::move(program), std::move(arguments));
        }
    }
    return std::nullopt;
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
            // The launcher ends once the program is started; one that cannot start it says so.
            return Detached(std::move(launcher), std::move(arguments), kOpenerWatchMs);
        }
    }

    for (std::string_view editor : kKnownEditors) {
        if (std::string program = FindProgram(std::string(editor)); !program.empty())
            return Detached(std::move(program), std::move(files));
    }

    if (std::optional<ProcessRequest> terminal = TerminalEditorRequest(files))
        return terminal;

    if (!files.empty()) {
        if (std::string opener = FindProgram("xdg-open"); !opener.empty())
            return Detached(std::move(opener), std::move(files), kOpenerWatchMs);
    }
    return std::nullopt;
}

} // namespace platform::shell
