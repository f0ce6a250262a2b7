#include "mail/Inetmail/SocketErrors.h"

#include <gtest/gtest.h>

#include <string>

namespace mail {
namespace {

TEST(SocketErrors, EveryNumberMapsToItsCodeAndText)
{
    struct Row {
        std::uint16_t number;
        SendMailError code;
        std::string text;
    };
    const std::string internal = "Unexpected internal error in component";
    const std::string resolve = "Address resolution error";
    const Row rows[] = {
        {10093, Error_WinsockInit, "Winsock not initialized"},
        {10050, Error_NetworkDown, "Network down"},
        {10013, Error_InvalidAddress, "Invalid address specified"},
        {10004, Error_Internal, internal},
        {10014, Error_Internal, internal},
        {10022, Error_Internal, internal},
        {10036, Error_Internal, internal},
        {10038, Error_Internal, internal},
        {10040, Error_Internal, internal},
        {10045, Error_Internal, internal},
        {10047, Error_Internal, internal},
        {10048, Error_Internal, internal},
        {10056, Error_Internal, internal},
        {10057, Error_Internal, internal},
        {10058, Error_Internal, internal},
        {10052, Error_General, "General Winsock Error"},
        {10055, Error_General, "General Winsock Error"},
        {10053, Error_ConnectionAborted, "Connection aborted due to timeout or other failure"},
        {10054, Error_ConnectionReset, "Connection reset by remote side"},
        {10060, Error_Timeout, "timeout"},
        {10024, Error_OutOfSockets, "Out of sockets"},
        {10051, Error_NetworkUnreachable, "Network unreachable"},
        {10049, Error_AddressNotAvailable, "Address not available"},
        {10061, Error_ConnectionRefused, "Connection Refused"},
        {10065, Error_HostUnreachable, "Host Unreachable"},
        {11001, Error_ResolveFailed, resolve},
        {11002, Error_ResolveFailed, resolve},
        {11003, Error_ResolveFailed, resolve},
        {11004, Error_ResolveFailed, resolve},
        // Numbers the table does not know.
        {10039, Error_Other, "Unknown Error"},
        {10107, Error_Other, "Unknown Error"},
        {11005, Error_Other, "Unknown Error"},
        {1, Error_Other, "Unknown Error"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        const SocketFailure failure = FailureForSocketError(row.number);
        EXPECT_EQ(failure.code, row.code);
        EXPECT_EQ(failure.text, row.text);
    }
}

TEST(MailCodes, NamesAreTheCodesOwn)
{
    EXPECT_EQ(InfoName(Info_Connected), "Info_Connected");
    EXPECT_EQ(InfoName(Info_AttachmentFailed), "Info_AttachmentFailed");
    EXPECT_EQ(InfoName(Info_Resolving), "Info_Resolving");
    EXPECT_EQ(InfoName(Info_LoggedIn), "Info_LoggedIn");
    EXPECT_EQ(InfoName(static_cast<SendMailInfo>(18)), "");
    EXPECT_EQ(ErrorName(Error_None), "Error_None");
    EXPECT_EQ(ErrorName(Error_UnexpectedResponse), "Error_UnexpectedResponse");
    EXPECT_EQ(ErrorName(Error_HostUnreachable), "Error_HostUnreachable");
    EXPECT_EQ(ErrorName(Error_TlsNotOffered), "Error_TlsNotOffered");
    EXPECT_EQ(ErrorName(Error_LoginNeedsEncryption), "Error_LoginNeedsEncryption");
    EXPECT_EQ(ErrorName(Error_MessageUnsendable), "Error_MessageUnsendable");
    EXPECT_EQ(ErrorName(static_cast<SendMailError>(27)), "");
    EXPECT_EQ(ErrorName(static_cast<SendMailError>(-1)), "");
}

} // namespace
} // namespace mail
