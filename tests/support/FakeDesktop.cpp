#include "tests/support/FakeDesktop.h"

#include <gtest/gtest.h>

namespace testsupport {

using platform::shell::ProcessRequest;
using platform::shell::ProcessResult;

FakeDesktop::FakeDesktop() : runner_([this](const ProcessRequest& request) { return Run(request); }) {}

void FakeDesktop::SetDefault(const std::string& mimeType, const std::string& desktopFile)
{
    defaults_[mimeType] = desktopFile;
}

void FakeDesktop::SetFileType(const std::string& hostPath, const std::string& mimeType)
{
    fileTypes_[hostPath] = mimeType;
}

void FakeDesktop::MakeMissing(const std::string& program)
{
    missing_.insert(program);
}

void FakeDesktop::MakeEndWith(const std::string& program, int exitCode)
{
    endings_[program] = exitCode;
}

ProcessResult FakeDesktop::Run(const ProcessRequest& request)
{
    (request.waitForOutput ? waited_ : detached_).push_back(request);
    if (missing_.count(request.program) != 0)
        return {};
    if (!request.waitForOutput) {
        const auto ending = endings_.find(request.program);
        if (request.watchMs > 0 && ending != endings_.end())
            return {true, ending->second, {}, true};
        return {true, -1, {}};
    }
    if (request.program == "xdg-mime")
        return AnswerXdgMime(request.arguments);
    ADD_FAILURE() << "the shell layer waited for an unexpected program: " << request.program;
    return {true, 1, {}};
}

// Answers as the real tool does: the value and a new line, nothing for an unknown default, and
// exit status 2 for a file it cannot type.
ProcessResult FakeDesktop::AnswerXdgMime(const std::vector<std::string>& arguments) const
{
    if (arguments.size() == 3 && arguments[0] == "query" && arguments[1] == "default") {
        const auto found = defaults_.find(arguments[2]);
        return {true, 0, found == defaults_.end() ? std::string() : found->second + "\n"};
    }
    if (arguments.size() == 3 && arguments[0] == "query" && arguments[1] == "filetype") {
        const auto found = fileTypes_.find(arguments[2]);
        if (found == fileTypes_.end())
            return {true, 2, {}};
        return {true, 0, found->second + "\n"};
    }
    ADD_FAILURE() << "unexpected xdg-mime arguments";
    return {true, 1, {}};
}

} // namespace testsupport
