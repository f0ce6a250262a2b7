#pragma once

#include <string>
#include <string_view>

namespace platform::shell {

// A Windows command line taken apart without a shell: the program and its whole tail as one
// argument, the way a simple editor takes everything after its name as the file to open.
struct CommandLine {
    std::string program;  // the first token, without the quotes that may surround it
    std::string argument; // the tail without its outer spaces and surrounding quotes; "" for none
};

CommandLine SplitCommandLine(std::string_view line);

} // namespace platform::shell
