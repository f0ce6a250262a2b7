#pragma once

// mailsend's exit statuses: those of sysexits.h, as scripts that call a sendmail-like program
// read them.
namespace tools::mailsend::exit_status {

inline constexpr int kSent = 0;
inline constexpr int kUsage = 64;          // the command line is wrong
inline constexpr int kBadMessage = 65;     // the message given cannot be sent as it stands
inline constexpr int kNoInput = 66;        // a file to read (body, message, attachment) cannot be read
inline constexpr int kRecipientRefused = 67;
inline constexpr int kUnknownHost = 68;
inline constexpr int kUnavailable = 69;    // connection refused, or the server is not there
inline constexpr int kInternal = 70;       // a fault of mailsend's own
inline constexpr int kInputOutput = 74;
inline constexpr int kTryAgain = 75;       // a 4xx reply or a timeout
inline constexpr int kProtocol = 76;
inline constexpr int kLoginRefused = 77;

} // namespace tools::mailsend::exit_status
