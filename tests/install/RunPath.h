#pragma once

#include <string>
#include <vector>

namespace installtest {

// The search path an ELF file names for its libraries (RUNPATH, or the older RPATH), as readelf
// shows it, split at its ":" with empty entries kept; `found` is false when it names none.
struct RunPath {
    bool found = false;
    std::vector<std::string> entries;
};
RunPath RunPathOf(const std::string& file);

// Whether the file starts as an ELF object does.
bool IsElf(const std::string& file);

} // namespace installtest
