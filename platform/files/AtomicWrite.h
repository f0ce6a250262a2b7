#pragma once

#include <string>
#include <string_view>

namespace platform::files {

// Replaces the file at hostPath with content so that no reader ever sees a torn file: the bytes
// go to a temporary file in the same folder, which is flushed to disk and then renamed over
// hostPath, carrying the given permission bits. Returns 0, or the errno of the step that
// failed; on failure hostPath is untouched and no temporary file remains.
int WriteAtomically(const std::string& hostPath, std::string_view content, unsigned permissions);

} // namespace platform::files
