#pragma once

// Whether a standard stream of the process is a terminal, where a person watches it, rather
// than a file or a pipe that a program reads.
namespace platform::console {

enum class StandardStream { Input, Output, Error };

bool IsTerminal(StandardStream stream);

} // namespace platform::console
