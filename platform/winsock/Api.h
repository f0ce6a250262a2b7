#pragma once

#include "platform/messages/MessageTypes.h"
#include "platform/winsock/EntryPoints.h"
#include "platform/winsock/ErrorNumbers.h"

#include <cstddef>
#include <cstdint>

// The interface of the sockets library: the Windows Sockets 1.1 types, constants and entry
// points, with the layouts that its callers rely on. Written from the interface's
// documentation; the library and its callers share it. A constant bears its documented name
// with a "k" before it, since <windows.h> and the host's socket headers make those names
// macros; a file that includes this header may include either.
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

#if defined(_WIN32) && !defined(s_addr)
// The macro as <winsock.h> has it, for the files that do not include that header. One that
// does includes it first: its own structures are made only while the macro is not defined.
#define s_addr S_un.S_addr
#endif

struct IN_ADDR {
#ifdef _WIN32
    // <winsock.h> makes s_addr a macro for this member, so `address.s_addr` reads the same.
    union {
        u_long S_addr;
    } S_un;
#else
    u_long s_addr; // network byte order
#endif
};
static_assert(sizeof(IN_ADDR) == 4);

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

// Win64 puts the pointer before the short, so that no padding sits between them.
struct SERVENT {
    char* s_name;
    char** s_aliases;
#ifdef _WIN64
    char* s_proto;
    short s_port; // network byte order
#else
    short s_port; // network byte order
    char* s_proto;
#endif
};

constexpr int kWSADESCRIPTION_LEN = 256;
constexpr int kWSASYS_STATUS_LEN = 128;

// Win64 moves the two counts and the pointer ahead of the texts, so the pointer is aligned
// without padding; elsewhere the order is the one that version 1.1 documents.
struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
#ifdef _WIN64
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
    char szDescription[kWSADESCRIPTION_LEN + 1];
    char szSystemStatus[kWSASYS_STATUS_LEN + 1];
#else
    char szDescription[kWSADESCRIPTION_LEN + 1];
    char szSystemStatus[kWSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
#endif
};
#ifdef _WIN64
static_assert(offsetof(WSADATA, iMaxSockets) == 4 && offsetof(WSADATA, lpVendorInfo) == 8);
static_assert(offsetof(WSADATA, szDescription) == 16 && offsetof(WSADATA, szSystemStatus) == 273);
static_assert(sizeof(WSADATA) == 408);
static_assert(offsetof(SERVENT, s_proto) == 16 && offsetof(SERVENT, s_port) == 24 && sizeof(SERVENT) == 32);
#else
static_assert(offsetof(WSADATA, szDescription) == 4 && offsetof(WSADATA, szSystemStatus) == 261);
static_assert(offsetof(WSADATA, iMaxSockets) == 390 && offsetof(WSADATA, iMaxUdpDg) == 392);
static_assert(offsetof(WSADATA, lpVendorInfo) == (sizeof(void*) == 4 ? 396 : 400));
static_assert(offsetof(SERVENT, s_port) == 2 * sizeof(void*));
static_assert(offsetof(SERVENT, s_proto) == 3 * sizeof(void*));
#endif

constexpr int FDSET_SIZE = 64;
struct FDSET {
    u_int fd_count;
    SOCKET fd_array[FDSET_SIZE];
};

struct TIMEVAL {
    long tv_sec;
    long tv_usec;
};

// The entry points' calling convention: the callee cleans the stack on 32-bit Windows, and
// x86-64 and the host have one convention only.
#if defined(_WIN32) && !defined(_WIN64)
#define GORVANE_WSAAPI __stdcall
#else
#define GORVANE_WSAAPI
#endif

using FARPROC = void(GORVANE_WSAAPI*)();

// The entry points' types, by name (EntryPoints.h).
namespace entry {
#define GORVANE_WINSOCK_ENTRY_TYPE(ordinal, name, result, parameters) using name = result(GORVANE_WSAAPI*) parameters;
GORVANE_WINSOCK_ENTRY_POINTS(GORVANE_WINSOCK_ENTRY_TYPE)
#undef GORVANE_WINSOCK_ENTRY_TYPE
} // namespace entry

// The ordinals, in the order in which a caller fetches them.
constexpr std::uint16_t kOrdinals[] = {
#define GORVANE_WINSOCK_ENTRY_ORDINAL(ordinal, name, result, parameters) ordinal,
    GORVANE_WINSOCK_ENTRY_POINTS(GORVANE_WINSOCK_ENTRY_ORDINAL)
#undef GORVANE_WINSOCK_ENTRY_ORDINAL
};
static_assert(sizeof(kOrdinals) / sizeof(kOrdinals[0]) == 46);

} // namespace platform::winsock
