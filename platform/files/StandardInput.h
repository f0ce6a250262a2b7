#pragma once

#include <cstddef>
#include <string>

namespace platform::files {

// Reads the process's standard input from where it stands to its end, as File::ReadAll reads a
// pipe: more than `most` bytes give kFileTooLarge after reading no more than that. False with
// the Windows error number in `error` when it cannot be read; `content` is then empty.
bool ReadStandardInput(std::string& content, std::size_t most, unsigned& error);

} // namespace platform::files
