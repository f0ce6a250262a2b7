#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform::files {

// Replaces the file at hostPath with content so that no reader ever sees a torn file: the bytes
// go to a temporary file in the same folder, which is flushed to disk and then renamed over
// the file, carrying the given permission bits. When hostPath is a symbolic link, the file it
// leads to is replaced and the link stays. Returns 0, or the errno of the step that failed;
// on failure the file is untouched and no temporary file remains.
//
// A temporary file is named "." + the file's name + kTemporaryMark + six characters, and is
// locked while it is written; one that no writer holds any more is what a killed writer left
// behind, and each write removes those it finds in its folder.
int WriteAtomically(const std::string& hostPath, std::string_view content, unsigned permissions);

// Hands a piece of the new content to the temporary file: 0, or the errno of the failure.
using WritePiece = std::function<int(std::string_view piece)>;
// Makes the new content by handing it to `write` in pieces, in order: 0 when it is whole, or
// the errno of the failure of `write` that ended it, or any other number of its own.
using ContentMaker = std::function<int(const WritePiece& write)>;

// The same with content that `make` writes piece by piece, so that a large file is never held
// whole (the old content of the file, say, read while it is copied). Returns what `make`
// failed with, or the errno of the step that failed; on failure the file is untouched.
int WriteAtomically(const std::string& hostPath, const ContentMaker& make, unsigned permissions);

inline constexpr std::string_view kTemporaryMark = ".gorvane-new.";
inline constexpr std::size_t kTemporaryRandomPart = 6;

// True for the name (without folder) of a temporary file that WriteAtomically makes.
bool IsTemporaryName(std::string_view name);

} // namespace platform::files
