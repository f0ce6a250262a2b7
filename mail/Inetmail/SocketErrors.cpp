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
    Row{ws::WSANOTINITIALISED, {Error_WinsockInit, "Winsock not initialized"}},
    Row{ws::WSAENETDOWN, {Error_NetworkDown, "Network down"}},
    Row{ws::WSAEACCES, {Error_InvalidAddress, "Invalid address specified"}},
    Row{ws::WSAEINTR, {Error_Internal, kInternal}},
    Row{ws::WSAEFAULT, {Error_Internal, kInternal}},
    Row{ws::WSAEINVAL, {Error_Internal, kInternal}},
    Row{ws::WSAEINPROGRESS, {Error_Internal, kInternal}},
    Row{ws::WSAENOTSOCK, {Error_Internal, kInternal}},
    Row{ws::WSAEMSGSIZE, {Error_Internal, kInternal}},
    Row{ws::WSAEOPNOTSUPP, {Error_Internal, kInternal}},
    Row{ws::WSAEAFNOSUPPORT, {Error_Internal, kInternal}},
    Row{ws::WSAEADDRINUSE, {Error_Internal, kInternal}},
    Row{ws::WSAEISCONN, {Error_Internal, kInternal}},
    Row{ws::WSAENOTCONN, {Error_Internal, kInternal}},
    Row{ws::WSAESHUTDOWN, {Error_Internal, kInternal}},
    Row{ws::WSAENETRESET, {Error_General, kGeneral}},
    Row{ws::WSAENOBUFS, {Error_General, kGeneral}},
    Row{ws::WSAECONNABORTED, {Error_ConnectionAborted, "Connection aborted due to timeout or other failure"}},
    Row{ws::WSAECONNRESET, {Error_ConnectionReset, "Connection reset by remote side"}},
    Row{ws::WSAETIMEDOUT, {Error_Timeout, "timeout"}},
    Row{ws::WSAEMFILE, {Error_OutOfSockets, "Out of sockets"}},
    Row{ws::WSAENETUNREACH, {Error_NetworkUnreachable, "Network unreachable"}},
    Row{ws::WSAEADDRNOTAVAIL, {Error_AddressNotAvailable, "Address not available"}},
    Row{ws::WSAECONNREFUSED, {Error_ConnectionRefused, "Connection Refused"}},
    Row{ws::WSAEHOSTUNREACH, {Error_HostUnreachable, "Host Unreachable"}},
    Row{ws::WSAHOST_NOT_FOUND, {Error_ResolveFailed, kResolve}},
    Row{ws::WSATRY_AGAIN, {Error_ResolveFailed, kResolve}},
    Row{ws::WSANO_RECOVERY, {Error_ResolveFailed, kResolve}},
    Row{ws::WSANO_DATA, {Error_ResolveFailed, kResolve}},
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
