#pragma once

// How a library of this project offers its entry points by ordinal: it exports one C
// function under this name that answers an ordinal with its entry point, or null when the
// library has none by that number.
#define GORVANE_ORDINAL_EXPORT GorvaneEntryByOrdinal

namespace platform::loader {

using OrdinalLookup = void* (*)(unsigned ordinal);

constexpr const char* kOrdinalExportName = "GorvaneEntryByOrdinal";

} // namespace platform::loader
