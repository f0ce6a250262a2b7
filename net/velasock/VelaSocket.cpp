#include "net/velasock/VelaSocket.h"

#include "net/velasock/WinsockEntries.h"
#include "platform/messages/HiddenWindow.h"
#include "platform/messages/MessageQueue.h"
#include "platform/messages/Timers.h"

#include <cstring>

namespace net {
namespace {

namespace msg = platform::messages;
namespace ws = platform::winsock;

// The fixed buffers hold no more than this.
constexpr std::size_t kMaxHostName = 63;
constexpr std::size_t kMaxAddressText = 31;

constexpr std::uintptr_t kTimerId = 1;
constexpr msg::UINT kTimerInterval = 1000;

} // namespace

TVelaSocket::TVelaSocket(TComponent* AOwner) : TComponent(AOwner)
{
    PeerAddress.sin_family = ws::kAF_INET;
    PeerAddress.sin_port = 0;
    PeerAddress.sin_addr.s_addr = 0;
    WindowHandle = msg::AllocateHWnd([this](Message& Msg) { WndProc(Msg); });
    Socket = ws::kINVALID_SOCKET;
    Connected = false;
    TimeoutConnect = 0;
    TimeoutArp = 0;
}

TVelaSocket::~TVelaSocket()
{
    // An open socket is not closed on its own: the library's cleanup releases it.
    msg::DeallocateHWnd(WindowHandle);
    if (Started)
        CleanupWinsock();
    if (Loaded)
        UnloadWinsock();
}

void TVelaSocket::LookupDone()
{
    Fire(OnLookupDone);
}

void TVelaSocket::Fire(const TNotifyEvent& event)
{
    if (event)
        event(this);
}

void TVelaSocket::StoreError(int error)
{
    LastError = static_cast<std::uint16_t>(error == ws::kWSAEWOULDBLOCK ? 0 : error);
}

void TVelaSocket::StoreLibraryError()
{
    StoreError(Winsock().WSAGetLastError());
}

void TVelaSocket::WndProc(Message& Msg)
{
    if (Msg.Msg > WM_SOCKETEVENT && OnMessage) {
        OnMessage(Msg);
        return;
    }
    switch (Msg.Msg) {
    case msg::kQueryEndSessionMessage:
        Msg.Result = 1;
        return;
    case msg::kTimerMessage:
        if (--SecondsLeft == 0) {
            Close();
            Fire(OnTimeout);
        }
        return;
    case WM_LOOKUPDONE: {
        // Some libraries answer a look-up that they said was cancelled.
        if (LookupHandle == 0 || Msg.WParam != LookupHandle)
            return;
        StartTimeout(0);
        StoreError(msg::HiWord(Msg.LParam));
        if (LastError == 0) {
            ws::HOSTENT record;
            std::memcpy(&record, HostEntBuffer, sizeof record);
            char* first = nullptr;
            if (record.h_addr_list != nullptr)
                std::memcpy(&first, record.h_addr_list, sizeof first);
            if (first != nullptr)
                std::memcpy(&LookupAddress, first, sizeof LookupAddress);
            else
                StoreError(ws::kWSANO_DATA); // an answer without an address is no answer
        }
        LookupHandle = 0;
        LookupDone();
        return;
    }
    case WM_SOCKETEVENT: {
        // A notification that was queued for a socket closed since, or for another one.
        if (Socket == ws::kINVALID_SOCKET || Msg.WParam != Socket)
            return;
        StartTimeout(0);
        const long event = msg::LoWord(Msg.LParam);
        StoreError(msg::HiWord(Msg.LParam));
        switch (event) {
        case ws::kFD_READ:
            Fire(OnRead);
            break;
        case ws::kFD_WRITE:
            Fire(OnWrite);
            break;
        case ws::kFD_CONNECT:
            Connected = true;
            Fire(OnConnect);
            break;
        case ws::kFD_CLOSE:
            Fire(OnClose);
            // A handler that closed the socket itself has left nothing to close; a stale
            // notification of an earlier socket leaves a new one alone.
            if (Connected) {
                Winsock().closesocket(Socket);
                ForgetSocketEvents();
                Connected = false;
                Socket = ws::kINVALID_SOCKET;
            }
            break;
        default:
            break;
        }
        return;
    }
    default:
        Msg.Result = msg::DefaultWindowProcedure(WindowHandle, Msg.Msg, Msg.WParam, Msg.LParam);
        return;
    }
}

void TVelaSocket::StartTimeout(std::int32_t Seconds)
{
    if (TimerId != 0)
        msg::KillTimer(WindowHandle, TimerId);
    if (Seconds == 0) {
        TimerId = 0;
        return;
    }
    SecondsLeft = Seconds;
    TimerId = msg::SetTimer(WindowHandle, kTimerId, kTimerInterval);
}

void TVelaSocket::CreateSocket()
{
    if (Socket != ws::kINVALID_SOCKET)
        return;
    Socket = Winsock().socket(ws::kAF_INET, ws::kSOCK_STREAM, 0);
    if (Socket == ws::kINVALID_SOCKET)
        StoreLibraryError();
    else
        StoreError(0);
}

void TVelaSocket::LookupHost(const std::string& HostName)
{
    if (LookupHandle != 0)
        return;
    if (HostName.size() > kMaxHostName) {
        // No such name fits the look-up's buffer, so it cannot be looked up.
        StoreError(ws::kWSAHOST_NOT_FOUND);
        return;
    }
    std::memset(HostNameBuffer, 0, sizeof HostNameBuffer);
    std::memcpy(HostNameBuffer, HostName.data(), HostName.size());
    LookupHandle = Winsock().WSAAsyncGetHostByName(WindowHandle, WM_LOOKUPDONE, HostNameBuffer, HostEntBuffer,
                                                   sizeof HostEntBuffer);
    if (LookupHandle == 0)
        StoreLibraryError();
    else
        StoreError(0);
    if (LastError == 0)
        StartTimeout(TimeoutArp);
}

void TVelaSocket::UseLookupAddress()
{
    PeerAddress.sin_addr.s_addr = LookupAddress;
}

void TVelaSocket::SetAddress(const std::string& AddressText)
{
    // A text too long for the address buffer is no address; the connect then fails.
    if (AddressText.size() > kMaxAddressText) {
        PeerAddress.sin_addr.s_addr = ws::kINADDR_NONE;
        return;
    }
    char text[kMaxAddressText + 1] = {};
    std::memcpy(text, AddressText.data(), AddressText.size());
    PeerAddress.sin_addr.s_addr = Winsock().inet_addr(text);
}

std::string TVelaSocket::GetAddress()
{
    return Winsock().inet_ntoa(PeerAddress.sin_addr);
}

void TVelaSocket::SetPort(std::uint16_t APort)
{
    PeerAddress.sin_port = Winsock().htons(APort);
}

void TVelaSocket::Connect()
{
    Winsock().WSAAsyncSelect(Socket, WindowHandle, WM_SOCKETEVENT, kSelectMask);
    if (Winsock().connect(Socket, reinterpret_cast<const ws::SOCKADDR*>(&PeerAddress), sizeof PeerAddress) ==
        ws::kSOCKET_ERROR)
        StoreLibraryError();
    if (LastError == 0)
        StartTimeout(TimeoutConnect);
}

std::int32_t TVelaSocket::Send(const char* Buffer, std::int32_t Count)
{
    return StoreTransferred(Winsock().send(Socket, Buffer, Count, 0));
}

std::int32_t TVelaSocket::Receive(char* Buffer, std::int32_t Size)
{
    return StoreTransferred(Winsock().recv(Socket, Buffer, Size, 0));
}

std::int32_t TVelaSocket::StoreTransferred(int result)
{
    // A count is no error; a failure leaves its number; 0 from the library changes nothing.
    if (result > 0) {
        StoreError(0);
        return result;
    }
    if (result == ws::kSOCKET_ERROR)
        StoreLibraryError();
    return 0;
}

void TVelaSocket::ForgetSocketEvents()
{
    // A library may give the closed socket's handle to the next socket at once; what was
    // queued for the closed one must not reach that one.
    msg::DiscardPosted([this](const msg::PostedMessage& posted) {
        return posted.window == WindowHandle && posted.message == WM_SOCKETEVENT && posted.wParam == Socket;
    });
}

void TVelaSocket::Close()
{
    if (LookupHandle != 0) {
        Winsock().WSACancelAsyncRequest(LookupHandle);
        const ws::HANDLE cancelled = LookupHandle;
        msg::DiscardPosted([this, cancelled](const msg::PostedMessage& posted) {
            return posted.window == WindowHandle && posted.message == WM_LOOKUPDONE && posted.wParam == cancelled;
        });
        LookupHandle = 0;
    }
    if (TimerId != 0) {
        msg::KillTimer(WindowHandle, TimerId);
        TimerId = 0;
    }
    if (Socket != ws::kINVALID_SOCKET) {
        // The last error is only read after a call that failed: it is not cleared by one that
        // succeeds.
        if (Winsock().closesocket(Socket) == ws::kSOCKET_ERROR)
            StoreLibraryError();
        else
            StoreError(0);
        ForgetSocketEvents();
        Socket = ws::kINVALID_SOCKET;
        Connected = false;
    }
}

std::string TVelaSocket::GetLocalHostName()
{
    char name[256] = {};
    std::string result;
    if (Winsock().gethostname(name, 255) == 0) {
        result = name;
        StoreError(0);
    } else {
        StoreLibraryError();
    }
    return result;
}

std::string TVelaSocket::GetLocalAddress()
{
    if (Socket == ws::kINVALID_SOCKET)
        return {};
    ws::SOCKADDR_IN local{};
    int length = sizeof local;
    const bool named = Winsock().getsockname(Socket, reinterpret_cast<ws::SOCKADDR*>(&local), &length) == 0 &&
                       local.sin_family == ws::kAF_INET;
    return named ? std::string(Winsock().inet_ntoa(local.sin_addr)) : std::string();
}

void TVelaSocket::SetServer(const std::string& Server)
{
    ServerText = Server;
    if (Server.empty())
        return;
    if (Server[0] >= '0' && Server[0] <= '9') {
        ServerAddress = Server;
        ServerHost.clear();
    } else {
        ServerHost = Server;
        ServerAddress.clear();
    }
}

ServerIdentity TVelaSocket::PeerIdentity() const
{
    if (!ServerHost.empty())
        return ServerIdentity::HostName(ServerHost);
    return ServerIdentity::Address(PeerAddress.sin_addr.s_addr);
}

} // namespace net
