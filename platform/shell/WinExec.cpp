#include "platform/shell/WinExec.h"

#include "platform/ansi/TextCase.h"
#include "platform/shell/CommandLine.h"
#include "platform/shell/ProcessRunner.h"
#include "platform/shell/ProgramSearch.h"
#include "platform/shell/ShellResults.h"
#include "platform/shell/TextEditor.h"

#include <QFileInfo>
#include <QString>

#include <optional>
#include <string>

namespace platform::shell {
namespace {

bool EndsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The file name without the folders before it, whether they are written the Windows or the
// host way.
std::string_view BaseName(std::string_view program)
{
    const std::size_t separator = program.find_last_of("\\/");
    return separator == std::string_view::npos ? program : program.substr(separator + 1);
}

bool NamesNotepad(std::string_view program)
{
    const std::string name = ansi::AsciiLower(BaseName(program));
    return name == "notepad" || name == "notepad.exe";
}

// The host path of the program a command line names, or an error number of this call.
struct ProgramLocation {
    std::string path;
    unsigned error = 0;
};

ProgramLocation LocateProgram(const std::string& program)
{
    if (program.find('/') != std::string::npos) {
        const QFileInfo info(QString::fromStdString(program));
        if (!info.exists())
            return {{}, kFileNotFound};
        if (!info.isFile() || !info.isExecutable())
            return {{}, kBadFormat};
        return {program, 0};
    }
    // A Windows folder has no counterpart here, so only a bare name can be found.
    if (program.find('\\') != std::string::npos)
        return {{}, kFileNotFound};
    if (std::string found = FindProgram(program); !found.empty())
        return {std::move(found), 0};
    // Windows command lines often name the program with its ".exe"; programs here have none.
    if (EndsWith(ansi::AsciiLower(program), ".exe")) {
        if (std::string found = FindProgram(program.substr(0, program.size() - 4)); !found.empty())
            return {std::move(found), 0};
    }
    return {{}, kFileNotFound};
}

} // namespace

unsigned WinExec(std::string_view commandLine)
{
    const CommandLine line = SplitCommandLine(commandLine);
    if (line.program.empty())
        return kFileNotFound;
    const std::string& argument = line.argument;

    ProcessRequest request;
    if (NamesNotepad(line.program)) {
        std::optional<ProcessRequest> editor = TextEditorRequest(argument);
        if (!editor)
            return kFileNotFound;
        request = std::move(*editor);
    } else {
        ProgramLocation location = LocateProgram(line.program);
        if (location.error != 0)
            return location.error;
        request.program = std::move(location.path);
        if (!argument.empty())
            request.arguments.push_back(argument);
    }
    request.waitForOutput = false;
    return RunProcess(request).Succeeded() ? kStarted : kStartFailed;
}

} // namespace platform::shell
