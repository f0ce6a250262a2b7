#pragma once

#include "mail/Inetmail/MailCodes.h"

#include <optional>
#include <string>

// The exit status that tells a script how a send went (ExitStatus.h).
namespace tools::mailsend {

// The first error event of a send, with what the server was answering then.
struct SendFailure {
    mail::SendMailError error = mail::Error_None;
    mail::TAwaitedReply awaited = mail::TAwaitedReply::None;
    // The first line of the server's reply that ended the send; empty when no reply did.
    std::string reply;
};

// The recipients that the server refused: for good (a 5xx reply) or for now (a 4xx reply).
struct Refusals {
    int permanent = 0;
    int temporary = 0;
};

// A 4xx reply may be tried again; a 5xx one refuses for good.
bool TemporaryReply(const std::string& reply);
bool PermanentReply(const std::string& reply);

// A refused recipient counts as temporary when the server's reply was a 4xx one.
void CountRefusal(Refusals& refusals, const std::string& reply);

int ExitStatusOf(const std::optional<SendFailure>& failure, const Refusals& refusals);

} // namespace tools::mailsend
