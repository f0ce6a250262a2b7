#include "platform/shell/ShellExecute.h"

#include "platform/ansi/TextCase.h"
#include "platform/shell/ProcessRunner.h"
#include "platform/shell/ShellResults.h"
#include "platform/shell/XdgMime.h"

#include <QFileInfo>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace platform::shell {
namespace {

bool IsOpenVerb(std::string_view verb)
{
    return verb.empty() || ansi::AsciiLower(verb) == "open";
}

// The scheme of an absolute URL in lower case, or "" when the text is a path.
std::string UrlScheme(std::string_view target)
{
    const std::size_t colon = target.find(':');
    if (colon == std::string_view::npos || colon < 2)
        return {};
    const std::string_view scheme = target.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme.front())))
        return {};
    const bool valid = std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '+' || c == '-' || c == '.';
    });
    return valid ? ansi::AsciiLower(scheme) : std::string();
}

bool IsFolder(const std::string& hostPath)
{
    struct stat status {};
    return !hostPath.empty() && ::stat(hostPath.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// 0 when the file can be handed over, else the error number to answer with.
int CheckFile(const std::string& hostPath)
{
    struct stat status {};
    if (::stat(hostPath.c_str(), &status) != 0) {
        if (errno == EACCES)
            return kAccessDenied;
        if (errno == ENOTDIR)
            return kPathNotFound;
        const std::string folder = QFileInfo(QString::fromStdString(hostPath)).absolutePath().toStdString();
        return IsFolder(folder) ? kFileNotFound : kPathNotFound;
    }
    if (::access(hostPath.c_str(), R_OK) != 0)
        return kAccessDenied;
    return 0;
}

int HandToDesktop(const std::string& target, const std::string& workingFolder)
{
    // An opener that starts and then fails (xdg-open ends with 4 when the type's program needs a
    // terminal) has opened nothing, as much as one that cannot start.
    const ProcessResult result = RunProcess({"xdg-open", {target}, workingFolder, false, kOpenerWatchMs});
    return result.Succeeded() ? kOpened : kNoAssociation;
}

int OpenFile(const std::string& path, const std::string& workingFolder)
{
    if (path.empty())
        return kFileNotFound;
    QFileInfo info(QString::fromStdString(path));
    if (info.isRelative() && !workingFolder.empty())
        info = QFileInfo(QString::fromStdString(workingFolder + "/" + path));
    const std::string absolute = info.absoluteFilePath().toStdString();

    if (const int error = CheckFile(absolute); error != 0)
        return error;
    const std::string type = QueryFileType(absolute);
    if (type.empty() || QueryDefaultApplication(type).empty())
        return kNoAssociation;
    return HandToDesktop(absolute, workingFolder);
}

bool HasSchemeHandler(const std::string& scheme)
{
    if (!QueryDefaultApplication("x-scheme-handler/" + scheme).empty())
        return true;
    // Many desktops record only the web browser's HTML type, not its schemes.
    return (scheme == "http" || scheme == "https") && !QueryDefaultApplication("text/html").empty();
}

int OpenUrl(const std::string& url, const std::string& scheme, const std::string& workingFolder)
{
    if (!HasSchemeHandler(scheme))
        return kNoAssociation;
    return HandToDesktop(url, workingFolder);
}

} // namespace

int ShellExecute(std::string_view verb, std::string_view file, std::string_view /*parameters*/,
                 std::string_view directory)
{
    if (!IsOpenVerb(verb))
        return kNoAssociation;

    std::string workingFolder(directory);
    if (!IsFolder(workingFolder))
        workingFolder.clear();

    const std::string target(file);
    const std::string scheme = UrlScheme(target);
    if (scheme.empty())
        return OpenFile(target, workingFolder);
    if (scheme == "file")
        return OpenFile(QUrl(QString::fromStdString(target)).toLocalFile().toStdString(), workingFolder);
    return OpenUrl(target, scheme, workingFolder);
}

} // namespace platform::shell
