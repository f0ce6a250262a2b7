#pragma once

#include "platform/shell/ProcessRunner.h"

#include <optional>
#include <string>

namespace platform::shell {

// How to start the desktop's text editor on a host file (UTF-8; "" starts it with no file):
// the desktop's default program for plain text through gtk-launch, else the first well-known
// editor on PATH, else $VISUAL or $EDITOR in a terminal emulator, else xdg-open on the file.
// Nothing when none of them is there. The launchers are watched (ProcessRequest::watchMs).
std::optional<ProcessRequest> TextEditorRequest(const std::string& hostPath);

} // namespace platform::shell
