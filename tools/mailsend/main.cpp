// mailsend: sends one message through the mail sender and prints its events, one a line.
#include "mail/Inetmail/MailCodes.h"
#include "mail/Inetmail/SendMail.h"
#include "net/velasock/TlsPreparation.h"
#include "platform/ansi/Ansi.h"
#include "platform/console/Terminal.h"
#include "platform/files/FileErrors.h"
#include "platform/files/SecretFile.h"
#include "platform/messages/HiddenWindow.h"
#include "platform/messages/MessageQueue.h"
#include "platform/secrets/CoreDumps.h"
#include "platform/secrets/Wipe.h"
#include "platform/translation/Translatable.h"
#include "platform/translation/Translate.h"
#include "tools/mailsend/EventLine.h"
#include "tools/mailsend/EventPrinter.h"
#include "tools/mailsend/ExitStatus.h"
#include "tools/mailsend/ExitStatusOf.h"
#include "tools/mailsend/FailureText.h"
#include "tools/mailsend/Options.h"
#include "tools/mailsend/ProgressLine.h"
#include "tools/mailsend/SendInputs.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using tools::mailsend::Options;
namespace msg = platform::messages;
namespace exit_status = tools::mailsend::exit_status;

// The project's version, which the program's window names in its title too.
constexpr std::string_view kVersion = GORVANE_VERSION;

// Posted to the quiet run's own window: the notices are no longer wanted.
constexpr msg::UINT kDropNotices = msg::kUserMessage;

void Complain(const std::string& message)
{
    std::fprintf(stderr, "mailsend: %s\n", message.c_str());
}

int RejectArguments(const std::string& message)
{
    Complain(message);
    std::string_view usage = tools::mailsend::UsageText();
    std::fwrite(usage.data(), 1, usage.size(), stderr);
    return exit_status::kUsage;
}

// A file that could not be used: a file to mend, not a command line to read again, so no usage.
int RefuseInput(const std::string& message, int status = exit_status::kNoInput)
{
    Complain(message);
    return status;
}

mail::TSecurity SecurityOf(Options::Security security)
{
    switch (security) {
    case Options::Security::StartTls:
        return mail::TSecurity::StartTls;
    case Options::Security::Tls:
        return mail::TSecurity::Tls;
    case Options::Security::None:
        break;
    }
    return mail::TSecurity::None;
}

// A password file open to others is a matter of permission; any other refusal makes it an
// input that cannot be used.
int StatusOfPasswordFile(platform::files::SecretFileProblem problem)
{
    return problem == platform::files::SecretFileProblem::OpenToOthers ? exit_status::kLoginRefused
                                                                        : exit_status::kNoInput;
}

bool NoRecipientGiven(const Options& options)
{
    return options.toAddress.empty() && options.listTo.empty() && options.listCc.empty() && options.listBcc.empty();
}

// Why the password file was refused, in a whole sentence; empty when it was read.
std::string PasswordFileProblem(const platform::files::SecretFileRead& read, const std::string& path)
{
    using Problem = platform::files::SecretFileProblem;
    namespace files = platform::files;
    using platform::translation::Substitute;
    const std::string shown = platform::ansi::TextFromBytes(path);
    // The placeholders are filled at once, so that a "%2" in the path stays as it is.
    const auto text = [&](const char* source, bool withError = false) {
        const std::string sentence = platform::translation::Translate("mailsend", source);
        return withError ? Substitute(sentence, {shown, std::to_string(read.error)}) : Substitute(sentence, {shown});
    };
    switch (read.problem) {
    case Problem::None:
        return {};
    case Problem::CannotOpen:
        if (read.error == files::kFileNotFound || read.error == files::kPathNotFound)
            return text("the password file \"%1\" does not exist");
        return text("cannot open the password file \"%1\" (Windows error %2)", true);
    case Problem::CannotRead:
        return text("cannot read the password file \"%1\" (Windows error %2)", true);
    case Problem::NotAFile:
        return text("the password file \"%1\" is not a regular file");
    case Problem::OpenToOthers:
        return text("the password file \"%1\" is open to others than its owner: run chmod 600 \"%1\"");
    case Problem::TooLarge:
        return text("the password file \"%1\" is larger than 4 KiB, too large for a password");
    case Problem::HoldsZeroByte:
        return text("the password file \"%1\" holds a zero byte, which no password can hold");
    case Problem::NoSecret:
        return text("the password file \"%1\" has no password on its first line");
    }
    return {};
}

void FillIn(mail::SendMail& sender, const Options& options, const tools::mailsend::SendInputs& inputs)
{
    sender.setSecurity(SecurityOf(options.security));
    sender.setUserName(options.user);
    sender.setTrustedFingerprint(options.trustFingerprint);
    sender.setSMTP_Server(options.server);
    sender.setSMTP_Port(options.port);
    sender.setFROM_Name(options.fromName);
    sender.setFROM_Address(options.fromAddress);
    sender.setTO_Name(options.toName);
    sender.setTO_Address(options.toAddress);
    sender.setSubject(options.subject);
    sender.setMailText(inputs.body);
    sender.setReadyMessage(inputs.readyMessage);
    sender.setListTo(options.listTo);
    sender.setListcc(options.listCc);
    sender.setListBcc(options.listBcc);
    sender.setAttachments(inputs.attachments);
    sender.setAttachmentsByHostPath(true);
    sender.setHeaders(options.headers);
    sender.setTimeoutConnect(options.timeoutConnect);
    sender.setTimeoutArp(options.timeoutLookup);
    sender.setTimeoutReply(options.timeoutDialogue);
}

} // namespace

int main(int argc, char** argv)
{
    using tools::mailsend::ParsedArguments;

    ParsedArguments parsed = tools::mailsend::ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.outcome == ParsedArguments::Outcome::Invalid)
        return RejectArguments(parsed.message);
    if (parsed.outcome == ParsedArguments::Outcome::Help) {
        std::string_view usage = tools::mailsend::UsageText();
        std::fwrite(usage.data(), 1, usage.size(), stdout);
        return exit_status::kSent;
    }
    if (parsed.outcome == ParsedArguments::Outcome::Version) {
        std::printf("mailsend %.*s\n", static_cast<int>(kVersion.size()), kVersion.data());
        return exit_status::kSent;
    }
    // A ready message completes the envelope.
    Options& options = parsed.options;
    // TLS is made ready before the rest starts up: the library and its client settings here,
    // which is sooner done than on a thread of its own that faults libraries in beside this
    // one; the trust store, read only when no fingerprint is trusted in its place, on a thread
    // while the rest starts up, connects and shakes hands, as reading it takes far longer.
    std::optional<net::TlsPreparation> trustStore;
    if (options.security != Options::Security::None) {
        net::TlsLibrary::Program().Prepare(false);
        if (options.trustFingerprint.empty())
            trustStore.emplace(net::TlsLibrary::Program(), true);
    }

    tools::mailsend::SendInputs inputs;
    if (const int status = tools::mailsend::TakeInputs(options, inputs); status != 0)
        return status;

    std::string password;
    if (options.passwordPath) {
        // Nothing of the password may reach a core file, from its first byte read on.
        platform::secrets::KeepOutOfCoreDumps();
        const platform::files::SecretFileRead read = platform::files::ReadSecretLine(*options.passwordPath, password);
        const std::string problem = PasswordFileProblem(read, *options.passwordPath);
        if (!problem.empty())
            return RefuseInput(problem, StatusOfPasswordFile(read.problem));
    }

    if (NoRecipientGiven(options))
        return RejectArguments(
            platform::translation::Translate("mailsend", "no recipient given: use --to, --list-to, --cc or --bcc"));

    tools::mailsend::EventPrinter printer(stdout);
    // The first failure sets the status; a refused recipient did not get the message, even
    // when the others did.
    std::optional<tools::mailsend::SendFailure> failure;
    tools::mailsend::Refusals refusals;
    // Drawn only for a person who watches standard error: event lines on the same terminal
    // would break through it.
    using platform::console::IsTerminal;
    using platform::console::StandardStream;
    using Clock = tools::mailsend::ProgressLine::Clock;
    std::optional<tools::mailsend::ProgressLine> progress;
    if (!options.quiet && IsTerminal(StandardStream::Error) && !IsTerminal(StandardStream::Output))
        progress.emplace(stderr);
    // What failed stands on a line of its own, below the progress.
    const auto complain = [&progress](const std::string& line) {
        if (progress)
            progress->End(Clock::now());
        Complain(line);
    };
    int status = exit_status::kSent;
    {
        mail::SendMail sender;
        FillIn(sender, options, inputs);
        sender.setPassword(password);
        platform::secrets::Wipe(password);
        const bool quiet = options.quiet;
        // Quiet, only the refusals are printed, and all of them come before DATA. From DATA on
        // the notices are let go, so that the sender does not even format them; the handler
        // cannot let itself go while it runs, so a message posted to this window does it at
        // the next pump.
        msg::HWND quietWindow = 0;
        if (quiet) {
            quietWindow = msg::AllocateHWnd([&sender](msg::Message& message) {
                if (message.Msg == kDropNotices)
                    sender.OnMailInfo = nullptr;
            });
        }
        sender.OnMailInfo = [&, quietWindow](platform::component::TComponent*, mail::SendMailInfo info, const std::string& text) {
            const bool refusal = info == mail::Info_RecipientRejected;
            // Each line of a refusal of many lines raises the event; the last one has it all.
            if (refusal && !sender.LastReply().empty() && sender.LastReplyComplete()) {
                tools::mailsend::CountRefusal(refusals, sender.LastReply().back());
                complain(tools::mailsend::RefusalLine(options, text, sender.LastReply()));
            }
            if (progress)
                progress->Take(info, text, Clock::now());
            // Quiet or not, a refusal is printed: it is a failure for that recipient.
            if (quietWindow != 0 && !refusal) {
                if (info == mail::Info_Sending && text == "DATA\r\n")
                    msg::PostWindowMessage(quietWindow, kDropNotices, 0, 0);
                return;
            }
            printer.Print("info", info, mail::InfoName(info), text);
        };
        // A large attachment's lines come in runs of events, printed in their place.
        if (!quiet) {
            sender.OnMailInfoLines = [&](platform::component::TComponent*, const mail::EncodedLineEvents& run) {
                if (progress) {
                    if (const std::optional<std::int64_t> done = mail::LastProgress(run))
                        progress->Take(mail::Info_AttachmentProgress, std::to_string(*done), Clock::now());
                }
                printer.PrintLines(run);
            };
        }
        sender.OnMailError = [&](platform::component::TComponent*, mail::SendMailError error, const std::string& text) {
            printer.Print("error", error, mail::ErrorName(error), text);
            const mail::TStrings& reply = sender.LastReply();
            const tools::mailsend::SendFailure seen{error, sender.AwaitedReply(), reply.empty() ? "" : reply.back()};
            if (!failure)
                failure = seen;
            const net::CertificateInfo& certificate = sender.ServerCertificate();
            complain(tools::mailsend::FailureLine(options, seen, refusals,
                                                  {text, reply, certificate.Problem, certificate.Fingerprint}));
        };
        // A kept or prematurely closed connection can bring a second OnDone; the first ends
        // the program.
        sender.OnDone = [&](platform::component::TComponent*) {
            if (progress)
                progress->End(Clock::now());
            printer.PrintDone();
            msg::QuitMessageLoop(tools::mailsend::ExitStatusOf(failure, refusals));
        };
        sender.setAction(mail::TMailAction::Send_Mail);
        status = msg::RunMessageLoop();
        if (quietWindow != 0)
            msg::DeallocateHWnd(quietWindow);
    }
    if (!printer.Flush()) {
        Complain(platform::translation::Translate("mailsend", "the output could not be written"));
        // What became of the mail says more than what became of its events.
        return status != exit_status::kSent ? status : exit_status::kInputOutput;
    }
    return status;
}
