#pragma once

#include <iosfwd>
#include <optional>
#include <stdexcept>

namespace gorvane {

// The program's own arguments are --help, --version and its subcommands; Qt's options
// (-style, -platform, ...) are Qt's. Each step answers with the exit code when the program is
// to end, before any window exists.

// Before the application object: --help or --version prints its text to `out`, exit code 0.
// Looked at first, so that they work without a display.
std::optional<int> AnswerInformationOptions(int argc, char** argv, std::ostream& out);

// A subcommand named by the first argument (`ban`), run to its end with a core application
// and no display. What it prints goes to `out`; a failure is told on `err` as
// "gorvane <subcommand>: <message>." with exit code 1, a command line it can't take with the
// usage after it and exit code 2.
std::optional<int> RunSubcommand(int argc, char** argv, std::ostream& out, std::ostream& err);

// A subcommand's command line that it can't take: the message, without a full stop.
class BadArguments : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Before the application object: an argument that is none of Qt's documented options (with
// their values) is refused with the usage on `err`, exit code 2, so that no display is needed
// to say so.
std::optional<int> RefuseBeforeDisplay(int argc, char** argv, std::ostream& err);

// After Qt has taken its own options out of argv: whatever is left is refused, with the usage
// on `err`, exit code 2.
std::optional<int> RefuseOtherArguments(int argc, char** argv, std::ostream& err);

} // namespace gorvane
