#pragma once

// The error numbers of the sockets library, as WSAGetLastError gives them. Each name is the
// documented one with a "k" before it, since <windows.h> makes the documented names macros;
// no host header defines these, so the library's host side may use them too.
namespace platform::winsock {

constexpr int kWSABASEERR = 10000;
constexpr int kWSAEINTR = 10004;
constexpr int kWSAEBADF = 10009;
constexpr int kWSAEACCES = 10013;
constexpr int kWSAEFAULT = 10014;
constexpr int kWSAEINVAL = 10022;
constexpr int kWSAEMFILE = 10024;
constexpr int kWSAEWOULDBLOCK = 10035;
constexpr int kWSAEINPROGRESS = 10036;
constexpr int kWSAEALREADY = 10037;
constexpr int kWSAENOTSOCK = 10038;
constexpr int kWSAEDESTADDRREQ = 10039;
constexpr int kWSAEMSGSIZE = 10040;
constexpr int kWSAEPROTOTYPE = 10041;
constexpr int kWSAENOPROTOOPT = 10042;
constexpr int kWSAEPROTONOSUPPORT = 10043;
constexpr int kWSAESOCKTNOSUPPORT = 10044;
constexpr int kWSAEOPNOTSUPP = 10045;
constexpr int kWSAEPFNOSUPPORT = 10046;
constexpr int kWSAEAFNOSUPPORT = 10047;
constexpr int kWSAEADDRINUSE = 10048;
constexpr int kWSAEADDRNOTAVAIL = 10049;
constexpr int kWSAENETDOWN = 10050;
constexpr int kWSAENETUNREACH = 10051;
constexpr int kWSAENETRESET = 10052;
constexpr int kWSAECONNABORTED = 10053;
constexpr int kWSAECONNRESET = 10054;
constexpr int kWSAENOBUFS = 10055;
constexpr int kWSAEISCONN = 10056;
constexpr int kWSAENOTCONN = 10057;
constexpr int kWSAESHUTDOWN = 10058;
constexpr int kWSAETIMEDOUT = 10060;
constexpr int kWSAECONNREFUSED = 10061;
constexpr int kWSAEHOSTUNREACH = 10065;
constexpr int kWSAEPROCLIM = 10067;
constexpr int kWSASYSNOTREADY = 10091;
constexpr int kWSAVERNOTSUPPORTED = 10092;
constexpr int kWSANOTINITIALISED = 10093;
constexpr int kWSASYSCALLFAILURE = 10107;
constexpr int kWSAHOST_NOT_FOUND = 11001;
constexpr int kWSATRY_AGAIN = 11002;
constexpr int kWSANO_RECOVERY = 11003;
constexpr int kWSANO_DATA = 11004;

} // namespace platform::winsock
