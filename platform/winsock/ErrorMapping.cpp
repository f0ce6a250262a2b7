#include "platform/winsock/ErrorMapping.h"

#include "platform/winsock/ErrorNumbers.h"

#include <cerrno>

namespace platform::winsock {

int WinsockError(int hostErrno)
{
    switch (hostErrno) {
    case 0: return 0;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ENETUNREACH: return WSAENETUNREACH;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    case ECONNRESET: return WSAECONNRESET;
    case EPIPE: return WSAECONNRESET; // the callers tell a never-connected socket apart
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEINVAL; // what a version 1.1 caller is told
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case EBADF:
    case ENOTSOCK: return WSAENOTSOCK;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EINVAL: return WSAEINVAL;
    case EACCES:
    case EPERM: return WSAEACCES;
    case ENETDOWN: return WSAENETDOWN;
    case ECONNABORTED: return WSAECONNABORTED;
    case ENETRESET: return WSAENETRESET;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EFAULT: return WSAEFAULT;
    case EINTR: return WSAEINTR;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case ESHUTDOWN: return WSAESHUTDOWN;
    default: return WSASYSCALLFAILURE;
    }
}

} // namespace platform::winsock
