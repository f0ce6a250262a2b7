#pragma once

#include "tools/mailsend/Options.h"

#include <string>
#include <vector>

namespace tools::mailsend {

// Takes a ready message (--message, -t) into `lines`, one line per line of `text`, whatever its
// line ends, and completes the envelope from it: the sender, when no --from gives it, is the
// address of its Sender field, else of its From field; with -t the mailboxes of its To, Cc and
// Bcc fields are recipients too, each added once to those of the command line. `name` names
// the input in sentences (InputName). Empty when the message can be sent as it stands, else
// why not, in a sentence.
std::string TakeReadyMessage(const std::string& text, const std::string& name, Options& options,
                             std::vector<std::string>& lines);

} // namespace tools::mailsend
