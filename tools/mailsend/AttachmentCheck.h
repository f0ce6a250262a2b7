#pragma once

#include <string>

namespace tools::mailsend {

// Why an attachment that the command line names as `given` cannot be sent, in a sentence that
// names it; empty when its host path names a regular file that can be read. Checked before the
// send connects, so that nothing is sent without it.
std::string AttachmentProblem(const std::string& given, const std::string& hostPath);

} // namespace tools::mailsend
