#include "platform/winsock/ErrorMapping.h"

#include "platform/winsock/ErrorNumbers.h"

#include <cerrno>

namespace platform::winsock {

int WinsockError(int hostErrno)
{
    switch (hostErrno) {
    case 0: return 0;
    case ECONNREFUSED: return kWSAECONNREFUSED;
    case ETIMEDOUT: return kWSAETIMEDOUT;
    case ENETUNREACH: return kWSAENETUNREACH;
    case EHOSTUNREACH: return kWSAEHOSTUNREACH;
    case ECONNRESET: return kWSAECONNRESET;
    case EPIPE: return kWSAECONNRESET; // the callers tell a never-connected socket apart
    case EAGAIN: return kWSAEWOULDBLOCK;
    case EINPROGRESS: return kWSAEWOULDBLOCK;
    case EALREADY: return kWSAEINVAL; // what a version 1.1 caller is told
    case EISCONN: return kWSAEISCONN;
    case ENOTCONN: return kWSAENOTCONN;
    case EBADF:
    case ENOTSOCK: return kWSAENOTSOCK;
    case EMFILE:
    case ENFILE: return kWSAEMFILE;
    case ENOBUFS:
    case ENOMEM: return kWSAENOBUFS;
    case EADDRINUSE: return kWSAEADDRINUSE;
    case EADDRNOTAVAIL: return kWSAEADDRNOTAVAIL;
    case EAFNOSUPPORT: return kWSAEAFNOSUPPORT;
    case EINVAL: return kWSAEINVAL;
    case EACCES:
    case EPERM: return kWSAEACCES;
    case ENETDOWN: return kWSAENETDOWN;
    case ECONNABORTED: return kWSAECONNABORTED;
    case ENETRESET: return kWSAENETRESET;
    case EMSGSIZE: return kWSAEMSGSIZE;
    case EFAULT: return kWSAEFAULT;
    case EINTR: return kWSAEINTR;
    case EOPNOTSUPP: return kWSAEOPNOTSUPP;
    case ESHUTDOWN: return kWSAESHUTDOWN;
    default: return kWSASYSCALLFAILURE;
    }
}

} // namespace platform::winsock
