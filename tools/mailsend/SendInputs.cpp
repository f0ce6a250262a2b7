#include "tools/mailsend/SendInputs.h"

#include "platform/files/TextLines.h"
#include "tools/mailsend/AttachmentCheck.h"
#include "tools/mailsend/ExitStatus.h"
#include "tools/mailsend/InputFiles.h"
#include "tools/mailsend/ReadyMessageInput.h"

#include <cstdio>

namespace tools::mailsend {
namespace {

int Refuse(int status, const std::string& reason)
{
    std::fprintf(stderr, "mailsend: %s\n", reason.c_str());
    return status;
}

} // namespace

int TakeInputs(Options& options, SendInputs& inputs)
{
    std::string content;
    bool tooLarge = false;
    // An input read but too large for any message is a message that cannot be sent.
    const auto readStatus = [&tooLarge] { return tooLarge ? exit_status::kBadMessage : exit_status::kNoInput; };
    if (options.messagePath) {
        if (std::string problem = ReadInput(InputKind::Message, *options.messagePath, content, tooLarge);
            !problem.empty())
            return Refuse(readStatus(), problem);
        std::string problem = TakeReadyMessage(content, InputName(*options.messagePath), options, inputs.readyMessage);
        if (!problem.empty())
            return Refuse(exit_status::kBadMessage, problem);
    } else if (options.bodyPath) {
        if (std::string problem = ReadInput(InputKind::Body, *options.bodyPath, content, tooLarge); !problem.empty())
            return Refuse(readStatus(), problem);
        inputs.body = platform::files::SplitTextLines(content);
    }
    for (const std::string& given : options.attachments) {
        const std::string hostPath = CommandLineHostPath(given);
        if (std::string problem = AttachmentProblem(given, hostPath); !problem.empty())
            return Refuse(exit_status::kNoInput, problem);
        inputs.attachments.push_back(hostPath);
    }
    return exit_status::kSent;
}

} // namespace tools::mailsend
