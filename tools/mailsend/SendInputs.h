#pragma once

#include "tools/mailsend/Options.h"

#include <string>
#include <vector>

namespace tools::mailsend {

// What the send takes from files and standard input, read and checked before it connects.
struct SendInputs {
    std::vector<std::string> body;
    // The lines of a ready message; empty for a message laid out from the options.
    std::vector<std::string> readyMessage;
    // The attachments' host paths, in the order given.
    std::vector<std::string> attachments;
};

// Reads the body or the ready message, and checks each attachment; a ready message completes
// the envelope in `options`. 0 when all can be sent, else the exit status (ExitStatus.h), the
// reason printed on standard error: nothing is sent without what was asked for.
int TakeInputs(Options& options, SendInputs& inputs);

} // namespace tools::mailsend
