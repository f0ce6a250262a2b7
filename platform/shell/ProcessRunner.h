#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Every child process of the shell layer is started through one replaceable runner, so tests
// can record what would be started and script what the desktop's query tools answer without
// ever starting a program.
namespace platform::shell {

struct ProcessRequest {
    std::string program;                // a name looked up on PATH, or a host path (UTF-8)
    std::vector<std::string> arguments; // UTF-8, handed to the program as they are, never to a shell
    std::string workingDirectory;       // empty: the caller's own
    bool waitForOutput = false;         // true: run to the end and collect standard output;
                                        // false: start detached and return at once
};

struct ProcessResult {
    bool started = false; // false: the program could not be started
    int exitCode = -1;    // waited-for runs only; -1 when it crashed or ran out of time
    std::string output;   // waited-for runs only: what it wrote to standard output
};

using ProcessRunner = std::function<ProcessResult(const ProcessRequest&)>;

ProcessResult RunProcess(const ProcessRequest& request);

// Replaces the runner; an empty function puts the real one back. Returns the one replaced.
ProcessRunner SetProcessRunner(ProcessRunner runner);

// Puts a runner in place for the lifetime of the object and restores the previous one after.
class ScopedProcessRunner {
public:
    explicit ScopedProcessRunner(ProcessRunner runner) : previous_(SetProcessRunner(std::move(runner))) {}
    ~ScopedProcessRunner() { SetProcessRunner(std::move(previous_)); }
    ScopedProcessRunner(const ScopedProcessRunner&) = delete;
    ScopedProcessRunner& operator=(const ScopedProcessRunner&) = delete;

private:
    ProcessRunner previous_;
};

} // namespace platform::shell
