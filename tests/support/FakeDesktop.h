#pragma once

#include "platform/shell/ProcessRunner.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

// Stands in for every child process while it lives: records what would be started and answers
// the desktop's `xdg-mime` queries from a script, so no test ever starts a program.
class FakeDesktop {
public:
    FakeDesktop();
    FakeDesktop(const FakeDesktop&) = delete;
    FakeDesktop& operator=(const FakeDesktop&) = delete;

    // What "xdg-mime query default TYPE" answers; a type without an entry has no default.
    void SetDefault(const std::string& mimeType, const std::string& desktopFile);
    // What "xdg-mime query filetype PATH" answers; a path without an entry is unknown.
    void SetFileType(const std::string& hostPath, const std::string& mimeType);
    // Starting this program (as named in the request) fails, as for a program not installed.
    void MakeMissing(const std::string& program);
    // A watched run of this program starts and ends at once with this status, as xdg-open ends
    // with 4 when the type's program needs a terminal.
    void MakeEndWith(const std::string& program, int exitCode);

    const std::vector<platform::shell::ProcessRequest>& detached() const { return detached_; }
    const std::vector<platform::shell::ProcessRequest>& waited() const { return waited_; }

private:
    platform::shell::ProcessResult Run(const platform::shell::ProcessRequest& request);
    platform::shell::ProcessResult AnswerXdgMime(const std::vector<std::string>& arguments) const;

    std::map<std::string, std::string> defaults_;
    std::map<std::string, std::string> fileTypes_;
    std::set<std::string> missing_;
    std::map<std::string, int> endings_;
    std::vector<platform::shell::ProcessRequest> detached_;
    std::vector<platform::shell::ProcessRequest> waited_;
    platform::shell::ScopedProcessRunner runner_;
};

} // namespace testsupport
