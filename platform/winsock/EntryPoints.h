#pragma once

// Every entry point of the sockets library, once, in the order of their ordinals:
// X(ordinal, name, result type, (parameter types)). The library's export table, the typed
// pointers of a caller's table and the list of ordinals that a caller fetches are all made
// from this list, so that no two of them can differ.
#define GORVANE_WINSOCK_ENTRY_POINTS(X) \
    X(1, accept, SOCKET, (SOCKET, SOCKADDR*, int*))                                            \
    X(2, bind, int, (SOCKET, const SOCKADDR*, int))                                            \
    X(3, closesocket, int, (SOCKET))                                                           \
    X(4, connect, int, (SOCKET, const SOCKADDR*, int))                                         \
    X(5, getpeername, int, (SOCKET, SOCKADDR*, int*))                                          \
    X(6, getsockname, int, (SOCKET, SOCKADDR*, int*))                                          \
    X(7, getsockopt, int, (SOCKET, int, int, char*, int*))                                     \
    X(8, htonl, u_long, (u_long))                                                              \
    X(9, htons, u_short, (u_short))                                                            \
    X(10, inet_addr, u_long, (const char*))                                                    \
    X(11, inet_ntoa, char*, (IN_ADDR))                                                         \
    X(12, ioctlsocket, int, (SOCKET, long, u_long*))                                           \
    X(13, listen, int, (SOCKET, int))                                                          \
    X(14, ntohl, u_long, (u_long))                                                             \
    X(15, ntohs, u_short, (u_short))                                                           \
    X(16, recv, int, (SOCKET, char*, int, int))                                                \
    X(17, recvfrom, int, (SOCKET, char*, int, int, SOCKADDR*, int*))                           \
    X(18, select, int, (int, FDSET*, FDSET*, FDSET*, const TIMEVAL*))                          \
    X(19, send, int, (SOCKET, const char*, int, int))                                          \
    X(20, sendto, int, (SOCKET, const char*, int, int, const SOCKADDR*, int))                  \
    X(21, setsockopt, int, (SOCKET, int, int, const char*, int))                               \
    X(22, shutdown, int, (SOCKET, int))                                                        \
    X(23, socket, SOCKET, (int, int, int))                                                     \
    X(51, gethostbyaddr, HOSTENT*, (const char*, int, int))                                    \
    X(52, gethostbyname, HOSTENT*, (const char*))                                              \
    X(53, getprotobyname, PROTOENT*, (const char*))                                            \
    X(54, getprotobynumber, PROTOENT*, (int))                                                  \
    X(55, getservbyname, SERVENT*, (const char*, const char*))                                 \
    X(56, getservbyport, SERVENT*, (int, const char*))                                         \
    X(57, gethostname, int, (char*, int))                                                      \
    X(101, WSAAsyncSelect, int, (SOCKET, HWND, u_int, long))                                   \
    X(102, WSAAsyncGetHostByAddr, HANDLE, (HWND, u_int, const char*, int, int, char*, int))    \
    X(103, WSAAsyncGetHostByName, HANDLE, (HWND, u_int, const char*, char*, int))              \
    X(104, WSAAsyncGetProtoByNumber, HANDLE, (HWND, u_int, int, char*, int))                   \
    X(105, WSAAsyncGetProtoByName, HANDLE, (HWND, u_int, const char*, char*, int))             \
    X(106, WSAAsyncGetServByPort, HANDLE, (HWND, u_int, int, const char*, char*, int))         \
    X(107, WSAAsyncGetServByName, HANDLE, (HWND, u_int, const char*, const char*, char*, int)) \
    X(108, WSACancelAsyncRequest, int, (HANDLE))                                               \
    X(109, WSASetBlockingHook, FARPROC, (FARPROC))                                             \
    X(110, WSAUnhookBlockingHook, int, ())                                                     \
    X(111, WSAGetLastError, int, ())                                                           \
    X(112, WSASetLastError, void, (int))                                                       \
    X(113, WSACancelBlockingCall, int, ())                                                     \
    X(114, WSAIsBlocking, BOOL, ())                                                            \
    X(115, WSAStartup, int, (WORD, WSADATA*))                                                  \
    X(116, WSACleanup, int, ())                                                               
