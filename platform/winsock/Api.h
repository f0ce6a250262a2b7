#pragma once

#include "platform/messages/MessageTypes.h"
#include "platform/winsock/ErrorNumbers.h"

#include <cstdint>

// The interface of the sockets library: the Windows Sockets 1.1 types, constants and entry
// points, with the layouts that its callers rely on. Written from the interface's
// documentation; the library and its callers share it. The constants bear the interface's
// names, several of which the host's socket headers define as macros: a file that includes
// this header never includes those.
namespace platform::winsock {

using platform::messages::HWND;
using u_char = std::uint8_t;
using u_short = std::uint16_t;
using u_int = std::uint32_t;
using u_long = std::uint32_t; // 32 bits, as on Windows
using WORD = std::uint16_t;
using BOOL = int;
using SOCKET = std::uintptr_t;
using HANDLE = std::uintptr_t; // an asynchronous request; 0 is none

constexpr SOCKET kINVALID_SOCKET = ~SOCKET(0);
constexpr int kSOCKET_ERROR = -1;

constexpr u_short kAF_INET = 2;
constexpr int kSOCK_STREAM = 1;
constexpr int kIPPROTO_TCP = 6;
constexpr u_long kINADDR_ANY = 0;
constexpr u_long kINADDR_NONE = 0xFFFFFFFF;
constexpr int kMAXGETHOSTSTRUCT = 1024;

// WSAAsyncSelect events
constexpr long kFD_READ = 0x01;
constexpr long kFD_WRITE = 0x02;
constexpr long kFD_OOB = 0x04;
constexpr long kFD_ACCEPT = 0x08;
constexpr long kFD_CONNECT = 0x10;
constexpr long kFD_CLOSE = 0x20;

struct IN_ADDR {
    u_long s_addr; // network byte order
};

struct SOCKADDR {
    u_short sa_family;
    char sa_data[14];
};

struct SOCKADDR_IN {
    u_short sin_family;
    u_short sin_port; // network byte order
    IN_ADDR sin_addr;
    char sin_zero[8];
};
static_assert(sizeof(SOCKADDR_IN) == 16);

// Every pointer of a record that an asynchronous look-up writes points into the caller's
// buffer. The lists end with a null pointer.
struct HOSTENT {
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    char** h_addr_list;
};

struct PROTOENT {
    char* p_name;
    char** p_aliases;
    short p_proto;
};

struct SERVENT {
    char* s_name;
    char** s_aliases;
    short s_port;
    char* s_proto;
};

constexpr int kWSADESCRIPTION_LEN = 256;
constexpr int kWSASYS_STATUS_LEN = 128;

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[kWSADESCRIPTION_LEN + 1];
    char szSystemStatus[kWSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};

constexpr int FDSET_SIZE = 64;
struct FDSET {
    u_int fd_count;
    SOCKET fd_array[FDSET_SIZE];
};

struct TIMEVAL {
    long tv_sec;
    long tv_usec;
};

using FARPROC = void (*)();

// The entry points, by the ordinal under which the library offers each.
namespace entry {
using accept = SOCKET (*)(SOCKET, SOCKADDR*, int*);                                  // 1
using bind = int (*)(SOCKET, const SOCKADDR*, int);                                  // 2
using closesocket = int (*)(SOCKET);                                                    // 3
using connect = int (*)(SOCKET, const SOCKADDR*, int);                               // 4
using getpeername = int (*)(SOCKET, SOCKADDR*, int*);                                // 5
using getsockname = int (*)(SOCKET, SOCKADDR*, int*);                                // 6
using getsockopt = int (*)(SOCKET, int, int, char*, int*);                              // 7
using htonl = u_long (*)(u_long);                                                       // 8
using htons = u_short (*)(u_short);                                                     // 9
using inet_addr = u_long (*)(const char*);                                              // 10
using inet_ntoa = char* (*)(IN_ADDR);                                                // 11
using ioctlsocket = int (*)(SOCKET, long, u_long*);                                     // 12
using listen = int (*)(SOCKET, int);                                                    // 13
using ntohl = u_long (*)(u_long);                                                       // 14
using ntohs = u_short (*)(u_short);                                                     // 15
using recv = int (*)(SOCKET, char*, int, int);                                          // 16
using recvfrom = int (*)(SOCKET, char*, int, int, SOCKADDR*, int*);                  // 17
using select = int (*)(int, FDSET*, FDSET*, FDSET*, const TIMEVAL*);     // 18
using send = int (*)(SOCKET, const char*, int, int);                                    // 19
using sendto = int (*)(SOCKET, const char*, int, int, const SOCKADDR*, int);         // 20
using setsockopt = int (*)(SOCKET, int, int, const char*, int);                         // 21
using shutdown = int (*)(SOCKET, int);                                                  // 22
using socket = SOCKET (*)(int, int, int);                                               // 23
using gethostbyaddr = HOSTENT* (*)(const char*, int, int);                           // 51
using gethostbyname = HOSTENT* (*)(const char*);                                     // 52
using getprotobyname = PROTOENT* (*)(const char*);                                   // 53
using getprotobynumber = PROTOENT* (*)(int);                                         // 54
using getservbyname = SERVENT* (*)(const char*, const char*);                        // 55
using getservbyport = SERVENT* (*)(int, const char*);                                // 56
using gethostname = int (*)(char*, int);                                                // 57
using WSAAsyncSelect = int (*)(SOCKET, HWND, u_int, long);                              // 101
using WSAAsyncGetHostByAddr = HANDLE (*)(HWND, u_int, const char*, int, int, char*, int); // 102
using WSAAsyncGetHostByName = HANDLE (*)(HWND, u_int, const char*, char*, int);         // 103
using WSAAsyncGetProtoByNumber = HANDLE (*)(HWND, u_int, int, char*, int);              // 104
using WSAAsyncGetProtoByName = HANDLE (*)(HWND, u_int, const char*, char*, int);        // 105
using WSAAsyncGetServByPort = HANDLE (*)(HWND, u_int, int, const char*, char*, int);    // 106
using WSAAsyncGetServByName = HANDLE (*)(HWND, u_int, const char*, const char*, char*, int); // 107
using WSACancelAsyncRequest = int (*)(HANDLE);                                          // 108
using WSASetBlockingHook = FARPROC (*)(FARPROC);                                        // 109
using WSAUnhookBlockingHook = int (*)();                                                // 110
using WSAGetLastError = int (*)();                                                      // 111
using WSASetLastError = void (*)(int);                                                  // 112
using WSACancelBlockingCall = int (*)();                                                // 113
using WSAIsBlocking = BOOL (*)();                                                       // 114
using WSAStartup = int (*)(WORD, WSADATA*);                                             // 115
using WSACleanup = int (*)();                                                           // 116
} // namespace entry

// The ordinals, in the order in which a caller fetches them.
constexpr std::uint16_t kOrdinals[] = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
    51, 52, 53, 54, 55, 56, 57, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116,
};
static_assert(sizeof(kOrdinals) / sizeof(kOrdinals[0]) == 46);

} // namespace platform::winsock
