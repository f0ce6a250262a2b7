#pragma once

// The program's title and the texts its main window shows in its caption.
namespace gorvane::captions {

inline constexpr const char* kTitle = "Gorvane v1.0";
inline constexpr const char* kAddingFilter = "Gorvane v1.0- Adding filter...";
inline constexpr const char* kDone = "Gorvane v1.0- Done!";
inline constexpr const char* kSendingMail = "Gorvane v1.0- Sending mail...";

// While a notification is sent; each prefix is followed by the mail sender's text.
inline constexpr const char* kResolving = "Resolving ";
inline constexpr const char* kConnectedTo = "Connected to ";
inline constexpr const char* kTo = "To: ";
inline constexpr const char* kRecipient = "Recipient ";
inline constexpr const char* kRejected = " Rejected!";
inline constexpr const char* kSendingMessage = "Sending Message... ";
inline constexpr const char* kMessageSent = "Message sent";
inline constexpr const char* kDisconnected = "Disconnected";

} // namespace gorvane::captions
