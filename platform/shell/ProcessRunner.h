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
    // Detached runs of a program that hands its work on and ends (an opener, a launcher): for up
    // to this many milliseconds the event loop goes on, user input held back, while the program
    // is watched, so that one that fails at once is told from one that started; 0: not watched.
    int watchMs = 0;
};

struct ProcessResult {
    bool started = false; // false: the program could not be started
    int exitCode = -1;    // waited-for runs, and watched ones that ended; -1 when it crashed or ran out of time
    std::string output;   // waited-for runs only: what it wrote to standard output
    bool ended = false;   // watched runs only: it ended while it was watched

    // Started, and not seen to fail: a watched run that ended with a status other than 0 failed.
    bool Succeeded() const { return started && (!ended || exitCode == 0); }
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
