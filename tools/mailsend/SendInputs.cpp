#include "tools/mailsend/SendInputs.h"

#include "platform/files/TextLines.h"
#include "tools/mailsend/AttachmentCheck.h"
#include "tools/mailsend/ExitStatus.h"
#include "tools/mailsend/InputFiles.h"
#include "tools/mailsend/ReadyMessageInput.h"

#include "platform/translation/Translatable.h"
#include "platform/translation/Translate.h"

#include <cstdio>

namespace tools::mailsend {
namespace {

int Refuse(int status, const std::string& reason)
{
    std::fprintf(stderr, "mailsend: %s\n", reason.c_str());
    return status;
}

// The lines of a text would end short at a zero byte, and the rest would go unsent without a
// word: such a text is refused, naming the line that holds it.
std::string ZeroByteProblem(const std::string& content, const std::string& given)
{
    const std::size_t zero = content.find('\0');
    if (zero == std::string::npos)
        return {};
    const std::size_t line = platform::files::SplitTextLines(content.substr(0, zero) + "x").size();
    const std::string name = InputName(given);
    return platform::translation::Substitute(
        platform::translation::Translate("mailsend", "line %2 of the message text from %1 holds a zero byte"),
        {name, std::to_string(line)});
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
        if (std::string problem = ZeroByteProblem(content, *options.bodyPath); !problem.empty())
            return Refuse(exit_status::kBadMessage, problem);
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
