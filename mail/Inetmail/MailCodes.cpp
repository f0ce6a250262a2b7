#include "mail/Inetmail/MailCodes.h"

#include <array>

namespace mail {
namespace {

constexpr std::array<std::string_view, 18> kInfoNames = {
    "Info_Connected",         "Info_Reply",         "Info_Sending",          "Info_Disconnected",
    "Info_MailSent",          "Info_AttachmentBegin", "Info_AttachmentSize", "Info_AttachmentProgress",
    "Info_RecipientRejected", "Info_Recipient",     "Info_BodySize",         "Info_BodyProgress",
    "Info_AttachmentFailed",  "Info_Busy",          "Info_Resolved",         "Info_Resolving",
    "Info_TlsStarted",        "Info_LoggedIn",
};

constexpr std::array<std::string_view, 27> kErrorNames = {
    "Error_None",           "Error_WinsockInit",        "Error_NetworkDown",         "Error_InvalidAddress",
    "Error_Internal",       "Error_General",            "Error_ConnectionAborted",   "Error_ConnectionReset",
    "Error_Timeout",        "Error_OutOfSockets",       "Error_NetworkUnreachable",  "Error_AddressNotAvailable",
    "Error_ConnectionRefused", "Error_UnexpectedResponse", "Error_Cancelled",        "Error_Other",
    "Error_ResolveFailed",  "Error_PrematureDisconnect", "Error_NoRecipients",       "Error_HostUnreachable",
    "Error_TlsNotOffered",  "Error_TlsFailed",          "Error_CertificateUntrusted", "Error_LoginRefused",
    "Error_LoginNotOffered", "Error_LoginNeedsEncryption", "Error_MessageUnsendable",
};

} // namespace

std::string_view InfoName(SendMailInfo info)
{
    const auto index = static_cast<std::size_t>(info);
    return index < kInfoNames.size() ? kInfoNames[index] : std::string_view();
}

std::string_view ErrorName(SendMailError error)
{
    const auto index = static_cast<std::size_t>(error);
    return index < kErrorNames.size() ? kErrorNames[index] : std::string_view();
}

} // namespace mail
