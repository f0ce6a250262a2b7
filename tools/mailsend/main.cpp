// mailsend: sends one message through the mail sender and prints its events, one a line.
#include "mail/Inetmail/MailCodes.h"
#include "mail/Inetmail/SendMail.h"
#include "net/velasock/TlsPreparation.h"
#include "platform/ansi/Ansi.h"
#include "platform/files/FileErrors.h"
#include "platform/files/SecretFile.h"
#include "platform/files/TextLines.h"
#include "platform/messages/HiddenWindow.h"
#include "platform/messages/MessageQueue.h"
#include "platform/secrets/CoreDumps.h"
#include "platform/secrets/Wipe.h"
#include "tools/mailsend/EventLine.h"
#include "tools/mailsend/EventPrinter.h"
#include "tools/mailsend/Options.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using tools::mailsend::Options;
namespace msg = platform::messages;

constexpr int kSent = 0;
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

// Posted to the quiet run's own window: the notices are no longer wanted.
constexpr msg::UINT kDropNotices = msg::WM_USER;

int RejectArguments(const std::string& message)
{
    std::fprintf(stderr, "mailsend: %s\n", message.c_str());
    std::string_view usage = tools::mailsend::UsageText();
    std::fwrite(usage.data(), 1, usage.size(), stderr);
    return kBadArguments;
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

// Why the password file was refused, in a whole sentence; empty when it was read.
std::string PasswordFileProblem(const platform::files::SecretFileRead& read, const std::string& path)
{
    using Problem = platform::files::SecretFileProblem;
    namespace files = platform::files;
    const QString shown = QString::fromStdString(platform::ansi::TextFromBytes(path));
    // The placeholders are filled at once, so that a "%2" in the path stays as it is.
    const auto text = [&](const char* source, bool withError = false) {
        const QString sentence = QCoreApplication::translate("mailsend", source);
        return (withError ? sentence.arg(shown, QString::number(read.error)) : sentence.arg(shown)).toStdString();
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

void FillIn(mail::SendMail& sender, const Options& options, const std::vector<std::string>& body)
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
    sender.setMailText(body);
    sender.setListTo(options.listTo);
    sender.setListcc(options.listCc);
    sender.setListBcc(options.listBcc);
    sender.setAttachments(options.attachments);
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
        return kSent;
    }
    const Options& options = parsed.options;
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

    std::vector<std::string> body;
    if (options.bodyPath) {
        unsigned error = 0;
        if (!platform::files::LoadTextLines(*options.bodyPath, body, error)) {
            const std::string path = "the body file \"" + platform::ansi::TextFromBytes(*options.bodyPath) + "\"";
            if (error == platform::files::kFileTooLarge)
                return RejectArguments(path + " is larger than 16 MB, too large for a message text");
            return RejectArguments("cannot read " + path + " (Windows error " + std::to_string(error) + ")");
        }
    }

    std::string password;
    if (options.passwordPath) {
        // Nothing of the password may reach a core file, from its first byte read on.
        platform::secrets::KeepOutOfCoreDumps();
        const std::string problem =
            PasswordFileProblem(platform::files::ReadSecretLine(*options.passwordPath, password), *options.passwordPath);
        if (!problem.empty()) {
            // A file to mend, not a command line to read again: no usage.
            std::fprintf(stderr, "mailsend: %s\n", problem.c_str());
            return kBadArguments;
        }
    }

    QCoreApplication application(argc, argv);
    tools::mailsend::EventPrinter printer(stdout);
    bool sawError = false;
    // A refused recipient did not get the message, even when the others did.
    bool sawRefusal = false;
    int status = kSent;
    {
        mail::SendMail sender;
        FillIn(sender, options, body);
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
        sender.OnMailInfo = [&printer, &sawRefusal, quietWindow](QObject*, mail::SendMailInfo info,
                                                                const std::string& text) {
            const bool refusal = info == mail::Info_RecipientRejected;
            sawRefusal = sawRefusal || refusal;
            // Quiet or not, a refusal is printed: it is a failure for that recipient.
            if (quietWindow != 0 && !refusal) {
                if (info == mail::Info_Sending && text == "DATA\r\n")
                    msg::PostMessage(quietWindow, kDropNotices, 0, 0);
                return;
            }
            printer.Print("info", info, mail::InfoName(info), text);
        };
        sender.OnMailError = [&](QObject*, mail::SendMailError error, const std::string& text) {
            sawError = true;
            printer.Print("error", error, mail::ErrorName(error), text);
        };
        // A kept or prematurely closed connection can bring a second OnDone; the first ends
        // the program.
        sender.OnDone = [&](QObject*) {
            printer.PrintDone();
            QCoreApplication::exit(sawError || sawRefusal ? kFailed : kSent);
        };
        sender.setAction(mail::TMailAction::Send_Mail);
        status = application.exec();
        if (quietWindow != 0)
            msg::DeallocateHWnd(quietWindow);
    }
    if (!printer.Flush()) {
        std::fprintf(stderr, "mailsend: the output could not be written\n");
        return kFailed;
    }
    return status;
}
