#pragma once

#include "platform/error/Error.h"

#include <string>

namespace gorvane::rules {

// A rule file that could not be found or changed, with what a window needs to say where and
// what to do about it: the kind of failure, the file error number for an input/output error,
// and the file as the writer built its path (empty where the writer had none at hand). The
// message is the writer's own text, as the command line prints it.
class RuleFileError : public platform::Error {
public:
    enum class Failure {
        WrongFolder, // no rule file under the folder: the message names what was looked for
        CannotOpen,  // Pegasus's file could not be opened or read
        CannotCreate, // Pegasus's file could be read but not written
        InOut,       // a text file's input/output error, numbered as the run-time library numbers it
        InUse,       // another program kept the file locked
        NoFolder,    // no folder is set for the client
        ClientRunning, // the client has the folder open and would write over a change
        Damaged,     // the file is one that its client stops reading before the rule would be
    };

    RuleFileError(Failure failure, const std::string& message, std::string path = {}, unsigned code = 0)
        : platform::Error(message), failure_(failure), path_(std::move(path)), code_(code)
    {
    }

    Failure failure() const { return failure_; }
    const std::string& path() const { return path_; }
    unsigned code() const { return code_; }

private:
    Failure failure_;
    std::string path_;
    unsigned code_;
};

} // namespace gorvane::rules
