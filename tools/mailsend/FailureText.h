#pragma once

#include "tools/mailsend/ExitStatusOf.h"
#include "tools/mailsend/Options.h"

#include <string>
#include <vector>

// The lines that mailsend writes on standard error about a send: what failed, on which server,
// and in the server's own words what it refused. Each is one line in UTF-8, without
// "mailsend: " and without a line end.
namespace tools::mailsend {

// What an error event says beyond its code.
struct FailureDetails {
    // The event's own text.
    std::string text;
    // The lines of the server's reply, without their CR LF.
    std::vector<std::string> reply;
    // For an untrusted certificate: why the trust store refused it, and its SHA-256.
    std::string certificateProblem;
    std::string certificateFingerprint;
};

// `refusals`: the recipients refused before the failure, each named by its RefusalLine.
std::string FailureLine(const Options& options, const SendFailure& failure, const Refusals& refusals,
                        const FailureDetails& details);
std::string RefusalLine(const Options& options, const std::string& mailbox, const std::vector<std::string>& reply);

// A reply of one or more lines as one line: the code once, then each line's text.
std::string QuotedReply(const std::vector<std::string>& reply);

} // namespace tools::mailsend
