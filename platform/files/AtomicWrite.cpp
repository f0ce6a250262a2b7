#include "platform/files/AtomicWrite.h"

namespace platform::files {

bool IsTemporaryName(std::string_view name)
{
    auto mark = name.rfind(kTemporaryMark);
    return name.size() > 1 && name.front() == '.' && mark != std::string_view::npos && mark > 1 &&
           name.size() - mark - kTemporaryMark.size() == kTemporaryRandomPart;
}

int WriteAtomically(const std::string& hostPath, std::string_view content, unsigned permissions)
{
    return WriteAtomically(hostPath, [content](const WritePiece& write) { return write(content); }, permissions);
}

} // namespace platform::files
