#include "app/notify/SendErrorBox.h"

#include <array>
#include <utility>

namespace gorvane::notify {
namespace {

using namespace mail;

constexpr SendErrorBox kWinsock{
    "Winsock Error",
    "The winsock interface could not be initialized. Make sure that winsock is installed on your system."};
constexpr SendErrorBox kNetworkDown{
    "Network Down Error", "The network is down. Make sure that you have established a connection to the network."};
constexpr SendErrorBox kNameResolution{
    "Name Resolution Error",
    "VelaMail could not find your SMTP mail server. Check that you are connected to your service provider and that "
    "your setup information is correct."};
constexpr SendErrorBox kUnexpected{"Unexpected Error", "An unexpected error occured"};
constexpr SendErrorBox kPrematureDisconnect{"Premature Disconnect Error",
                                            "The connection was unexpectedly closed by the remote server"};
constexpr SendErrorBox kConnectTimeout{"Connect Timeout Error", "The connection attempt to the server timed out."};
constexpr SendErrorBox kOutOfSockets{"Out of Sockets Error",
                                     "The winsock is out of sockets. Close a winsock application before trying again."};
constexpr SendErrorBox kConnectionRejected{"Connection Rejected Error",
                                           "The mail server refused the connection. Make sure that you have entered "
                                           "the correct value in setup for your SMTP server."};
constexpr SendErrorBox kUnexpectedResponse{"Unexpected Response Error",
                                           "An unexpected response was received from the mail server. Make sure that "
                                           "you have entered the correct value in setup for your SMTP port."};
constexpr SendErrorBox kCanceled{"Transaction Canceled", "The sending of mail was canceled."};
constexpr SendErrorBox kNoRecipients{"No Recipients Error", "No recipients were specified for the message."};

constexpr std::array<std::pair<SendMailError, const SendErrorBox*>, 19> kBoxes{{
    {Error_WinsockInit, &kWinsock},
    {Error_NetworkDown, &kNetworkDown},
    {Error_InvalidAddress, &kNameResolution},
    {Error_Internal, &kUnexpected},
    {Error_General, &kUnexpected},
    {Error_ConnectionAborted, &kPrematureDisconnect},
    {Error_ConnectionReset, &kPrematureDisconnect},
    {Error_Timeout, &kConnectTimeout},
    {Error_OutOfSockets, &kOutOfSockets},
    {Error_NetworkUnreachable, &kNetworkDown},
    {Error_AddressNotAvailable, &kNetworkDown},
    {Error_ConnectionRefused, &kConnectionRejected},
    {Error_UnexpectedResponse, &kUnexpectedResponse},
    {Error_Cancelled, &kCanceled},
    {Error_Other, &kUnexpected},
    {Error_ResolveFailed, &kNameResolution},
    {Error_PrematureDisconnect, &kPrematureDisconnect},
    {Error_NoRecipients, &kNoRecipients},
    {Error_HostUnreachable, &kNetworkDown},
}};

} // namespace

const SendErrorBox* SendErrorBoxFor(SendMailError error)
{
    for (const auto& [code, box] : kBoxes) {
        if (code == error)
            return box;
    }
    return nullptr;
}

} // namespace gorvane::notify
