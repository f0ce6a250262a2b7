#include "mail/Inetmail/SocketErrors.h"

#include "platform/winsock/ErrorNumbers.h"

#include <algorithm>
#include <array>

namespace mail {
namespace {

namespace ws = platform::winsock;

struct Row {
    int number;
    SocketFailure failure;
};

constexpr const char* kInternal = "Unexpected internal error in component";
constexpr const char* kGeneral = "General Winsock Error";
constexpr const char* kResolve = "Address resolution error";

constexpr std::array kTable = {
    Row{ws::kWSANOTINITIALISED, {Error_WinsockInit, "Winsock not initialized"}},
    Row{ws::kWSAENETDOWN, {Error_NetworkDown, "Network down"}},
    Row{ws::kWSAEACCES, {Error_InvalidAddress, "Invalid address specified"}},
    Row{ws::kWSAEINTR, {Error_Internal, kInternal}},
    Row{ws::kWSAEFAULT, {Error_Internal, kInternal}},
    Row{ws::kWSAEINVAL, {Error_Internal, kInternal}},
    Row{ws::kWSAEINPROGRESS, {Error_Internal, kInternal}},
    Row{ws::kWSAENOTSOCK, {Error_Internal, kInternal}},
    Row{ws::kWSAEMSGSIZE, {Error_Internal, kInternal}},
    Row{ws::kWSAEOPNOTSUPP, {Error_Internal, kInternal}},
    Row{ws::kWSAEAFNOSUPPORT, {Error_Internal, kInternal}},
    Row{ws::kWSAEADDRINUSE, {Error_Internal, kInternal}},
    Row{ws::kWSAEISCONN, {Error_Internal, kInternal}},
    Row{ws::kWSAENOTCONN, {Error_Internal, kInternal}},
    Row{ws::kWSAESHUTDOWN, {Error_Internal, kInternal}},
    Row{ws::kWSAENETRESET, {Error_General, kGeneral}},
    Row{ws::kWSAENOBUFS, {Error_General, kGeneral}},
    Row{ws::kWSAECONNABORTED, {Error_ConnectionAborted, "Connection aborted due to timeout or other failure"}},
    Row{ws::kWSAECONNRESET, {Error_ConnectionReset, "Connection reset by remote side"}},
    Row{ws::kWSAETIMEDOUT, {Error_Timeout, "timeout"}},
    Row{ws::kWSAEMFILE, {Error_OutOfSockets, "Out of sockets"}},
    Row{ws::kWSAENETUNREACH, {Error_NetworkUnreachable, "Network unreachable"}},
    Row{ws::kWSAEADDRNOTAVAIL, {Error_AddressNotAvailable, "Address not available"}},
    Row{ws::kWSAECONNREFUSED, {Error_ConnectionRefused, "Connection Refused"}},
    Row{ws::kWSAEHOSTUNREACH, {Error_HostUnreachable, "Host Unreachable"}},
    Row{ws::kWSAHOST_NOT_FOUND, {Error_ResolveFailed, kResolve}},
    Row{ws::kWSATRY_AGAIN, {Error_ResolveFailed, kResolve}},
    Row{ws::kWSANO_RECOVERY, {Error_ResolveFailed, kResolve}},
    Row{ws::kWSANO_DATA, {Error_ResolveFailed, kResolve}},
};

} // namespace

SocketFailure FailureForSocketError(std::uint16_t number)
{
    const auto found = std::ranges::find_if(kTable, [number](const Row& row) { return row.number == number; });
    if (found == kTable.end())
        return {Error_Other, "Unknown Error"};
    return found->failure;
}

} // namespace mail
