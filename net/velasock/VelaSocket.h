#pragma once

#include "net/velasock/ServerIdentity.h"
#include "platform/component/Component.h"
#include "platform/loader/Loader.h"
#include "platform/messages/MessageTypes.h"
#include "platform/winsock/Api.h"

#include <cstdint>
#include <functional>
#include <string>

// TVelaSocket: one outgoing TCP connection driven by window messages on the user-interface
// thread. It gives a descendant small steps (open, look up, address, connect, send, receive,
// close) and never blocks and never throws: every step reports through LastError and its
// result. It binds to the sockets library by ordinal when it is first started.
namespace net {

using platform::component::TComponent;
using platform::messages::Message;

using TNotifyEvent = std::function<void(TComponent* Sender)>;
using TMessageEvent = std::function<void(Message& Msg)>;

class TVelaSocket : public TComponent {
public:
    explicit TVelaSocket(TComponent* AOwner = nullptr);
    ~TVelaSocket() override;

    // Called when a host-name look-up has ended, found or not; LastError tells which.
    virtual void LookupDone();

    // The library binding.
    bool LoadWinsock(const std::string& LibraryName);
    bool StartWinsock();
    void CleanupWinsock();
    void UnloadWinsock();

    // The building blocks.
    void CreateSocket();
    void LookupHost(const std::string& HostName);
    void UseLookupAddress();
    void SetAddress(const std::string& AddressText);
    std::string GetAddress();
    void SetPort(std::uint16_t APort);
    void Connect();
    std::int32_t Send(const char* Buffer, std::int32_t Count);
    std::int32_t Receive(char* Buffer, std::int32_t Size);
    void Close();
    std::string GetLocalHostName();
    // The local address of the connection as dotted text; empty when there is none.
    // LastError is left as it was.
    std::string GetLocalAddress();
    void StartTimeout(std::int32_t Seconds);
    void SetServer(const std::string& Server);
    // Whom the server's certificate must name: the host name the user gave, else the address
    // the connection was made to (however the user wrote it).
    ServerIdentity PeerIdentity() const;

    void WndProc(Message& Msg);

    // The window messages of the hidden window.
    static constexpr platform::messages::UINT WM_LOOKUPDONE = platform::messages::kUserMessage;
    static constexpr platform::messages::UINT WM_SOCKETEVENT = platform::messages::kUserMessage + 1;
    static constexpr long kSelectMask = platform::winsock::kFD_READ | platform::winsock::kFD_WRITE |
                                        platform::winsock::kFD_CONNECT | platform::winsock::kFD_CLOSE;

    // Fields, which descendants read and write directly.
    platform::messages::HWND WindowHandle = 0;
    platform::winsock::SOCKET Socket = platform::winsock::kINVALID_SOCKET;
    platform::winsock::SOCKADDR_IN PeerAddress{};
    bool Connected = false;
    platform::loader::HMODULE LibHandle = 0;
    bool Loaded = false;
    bool Started = false;
    TMessageEvent OnMessage;
    platform::winsock::WSADATA WSAData{};
    TNotifyEvent OnLookupDone;
    TNotifyEvent OnConnect;
    TNotifyEvent OnClose;
    TNotifyEvent OnTimeout;
    TNotifyEvent OnRead;
    TNotifyEvent OnWrite;
    alignas(platform::winsock::HOSTENT) char HostEntBuffer[platform::winsock::kMAXGETHOSTSTRUCT] = {};
    std::uint32_t LookupAddress = 0;
    platform::winsock::HANDLE LookupHandle = 0;
    std::int32_t TimeoutConnect = 0;
    std::int32_t TimeoutArp = 0;
    std::int32_t SecondsLeft = 0;
    std::uintptr_t TimerId = 0;
    char HostNameBuffer[64] = {};
    std::string ServerAddress;
    std::string ServerHost;
    std::string ServerText;
    std::uint16_t Port = 0;
    std::uint16_t LastError = 0;

private:
    void Fire(const TNotifyEvent& event);
    // Every error number lands here: WSAEWOULDBLOCK is no error.
    void StoreError(int error);
    void StoreLibraryError();
    // Drops the notifications still queued for the socket being closed.
    void ForgetSocketEvents();
    // What Send and Receive answer for a result of the library's send or recv.
    std::int32_t StoreTransferred(int result);
};

} // namespace net
