#pragma once

#include "mail/Inetmail/MailCodes.h"
#include "mail/ManageSieve/ResponseReader.h"
#include "mail/Session/ConnectionSession.h"
#include "net/velasock/VelaSocket.h"
#include "platform/secrets/Wipe.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// ManageSieve: adds senders to the Sieve script that a mail server runs for the user, lists them
// and takes them out again, through the server's ManageSieve service (RFC 5804), driven by the
// socket component's window messages. A session reads the capabilities, turns TLS on, logs in
// with PLAIN (never over a connection that is not encrypted), fetches the active script and
// then, as asked: adds the addresses to Gorvane's block in it, or takes them out, has the
// server check it and stores it under its own name, still active; or only reads the block's
// addresses. With no active script a ban makes one named "gorvane" and activates it; there is
// nothing to list or take out then. A script the server refuses leaves the stored one as it
// was, and so does one that the block editor does not understand. A server that breaks the
// protocol, trickles or floods ends the session before anything is stored. Nothing here
// touches a window or throws to the application.
namespace mail::sieve {

enum class SieveInfo {
    Connected,     // the server's dotted address
    TlsStarted,    // the protocol and cipher
    LoggedIn,      // the user name
    Sending,       // a command about to be sent, without its CR LF; credentials masked
    ScriptStored,  // the script's name
    Activated,     // the script's name
    AlreadyBanned, // the addresses (comma-separated) that the block held already
    NotBanned,     // the addresses (comma-separated) to take out that the block did not hold
    NoActiveScript, // the user name: no script is active, so no ban acts and none is taken out
};

enum class SieveError {
    Network,              // the connection failed: the sockets library's words
    Timeout,              // no whole response within TimeoutReply
    TlsNotOffered,        // STARTTLS was asked for and the server does not offer it
    TlsFailed,            // the handshake or a record failed, or STARTTLS was refused
    CertificateUntrusted, // see ServerCertificate; nothing was sent under TLS
    LoginNeedsEncryption, // the security is None: no login over plain text
    LoginNotOffered,      // the server does not offer SASL PLAIN
    LoginRefused,         // the server's NO to AUTHENTICATE: its text
    ScriptRefused,        // the server's NO to CHECKSCRIPT or PUTSCRIPT: its text (the stored script is unchanged)
    ServerRefused,        // another NO of the server: the command and its text
    ServerClosed,         // BYE, or the connection ended early: the server's text
    UnexpectedResponse,   // a response that breaks the protocol or passes a limit: what and which
    NotAnAddress,         // an address that cannot go into the script: why
    ScriptNotUnderstood,  // the script's shape is not one that the block editor edits: the line and why (nothing stored)
};

class ManageSieve : public net::TVelaSocket {
public:
    explicit ManageSieve(TComponent* owner = nullptr);
    ~ManageSieve() override;

    // A dotted address or a host name, as for the mail sender.
    void setServer(const std::string& server) { SetServer(server); }
    void setPort(std::uint16_t port) { Port = port; }
    void setSecurity(TSecurity security) { security_ = security; }
    void setUserName(const std::string& user) { user_ = user; }
    // Never handed out in an event. Wiped from memory once the sessions end, after OnDone, so
    // that a session started there keeps it.
    void setPassword(const std::string& password)
    {
        platform::secrets::Wipe(password_);
        password_ = password;
    }
    // The one certificate the user chose to trust for this server; empty for none.
    void setTrustedFingerprint(const std::string& fingerprint) { trustedFingerprint_ = fingerprint; }
    // The longest wait for a whole response, in seconds, from the end of the one before or from
    // the last bytes the socket took; its lines one by one are no progress, and time in the
    // application's handlers does not count. 0 waits for ever.
    void setTimeoutReply(std::int32_t seconds) { session_.setTimeoutReply(seconds); }

    // What a session does with the active script.
    enum class Action {
        Ban,      // adds addresses to the block
        ListBans, // reads the block's addresses into Banned(); stores nothing
        Unban,    // takes addresses out of the block
    };

    // Starts a session that adds the addresses to the block. While one runs, they wait for it to
    // end and go in the next. An address that cannot go into a script is refused at once with
    // NotAnAddress, and then no session starts and no OnDone follows.
    void Ban(const std::vector<std::string>& addresses);
    // Starts a session that reads the addresses of the block, waiting as Ban does.
    void ListBans();
    // Starts a session that takes the addresses out of the block (compared as the block
    // compares them), waiting and refusing as Ban does. Those it did not hold are reported
    // with NotBanned; when none is taken out nothing is stored.
    void Unban(const std::vector<std::string>& addresses);
    // Ends the running session at once, without a goodbye.
    void Cancel();
    bool Busy() const { return busy_; }

    // The certificate of the last handshake, for the user to judge after CertificateUntrusted.
    const net::CertificateInfo& ServerCertificate() const { return certificate_; }
    // The script the last session worked on; empty when there was none to list or unban.
    const std::string& ScriptName() const { return scriptName_; }
    // What the running session does, or the ended one did, until the next begins.
    Action CurrentAction() const { return request_.action; }
    // The block's addresses as the last ListBans read them, in order; none when the session
    // failed, no script was active or its block held none. Read at OnDone.
    const std::vector<std::string>& Banned() const { return banned_; }

    std::function<void(TComponent* sender, SieveInfo info, const std::string& text)> OnInfo;
    std::function<void(TComponent* sender, SieveError error, const std::string& text)> OnError;
    // Every session ends with it, through a posted message.
    net::TNotifyEvent OnDone;

    static constexpr std::uint16_t kPort = 4190;
    static constexpr const char* kNewScriptName = "gorvane";
    static constexpr const char* kHiddenCredentials = "********";
    static constexpr platform::messages::UINT WM_SIEVEDONE = platform::messages::kUserMessage + 2;

    // What the session waits for.
    enum class Step {
        Idle,
        Greeting,         // the capabilities and the OK after them
        StartTls,         // the reply to STARTTLS
        Handshake,        // the TLS handshake
        TlsCapabilities,  // the capabilities again, under TLS
        Authenticate,     // the reply to AUTHENTICATE
        ListScripts,      // the scripts, and which is active
        GetScript,        // the script's text
        CheckScript,      // the server's judgement of the new text
        PutScript,        // the reply to storing it
        SetActive,        // the reply to activating it
        Logout,           // the reply to LOGOUT, then the close
    };
    Step CurrentStep() const { return step_; }
    // Called on every change of step; a test may log them.
    std::function<void(Step)> OnStep;

protected:
    void LookupDone() override;

private:
    struct Request {
        Action action = Action::Ban;
        std::vector<std::string> addresses;
    };

    // What an edit of the script comes to, whichever the action.
    struct ScriptEdit {
        std::string problem;
        std::string script;
        bool changed = false;
        // The info that tells of the addresses the edit left as they were, when it does.
        std::optional<SieveInfo> untouchedInfo;
        std::string untouched;
    };

    struct Capabilities {
        bool startTls = false;
        bool version = false; // RFC 5804's version 1.0, which has CHECKSCRIPT
        std::vector<std::string> sasl;
    };

    void SetStep(Step step);
    void Queue(Action action, const std::vector<std::string>& addresses);
    void Begin();
    void HandleConnect();
    void HandleClose();
    void HandleDone(platform::messages::Message& message);
    void TlsEstablished();
    // Plain text the server sent, cut into lines and taken; false when the session has stopped.
    bool TakeText(const std::string& plain);
    void TakeLine(const Line& line);
    void TakeData(const Line& line);
    void TakeResponse(const Response& response);

    void AfterCapabilities();
    void SendAuthenticate();
    void AfterScriptList();
    void AfterScript();
    ScriptEdit EditedScript() const;
    void PutScript();
    void Activate();
    void Logout();

    void SendCommand(const std::string& command, const std::string& shown = {});
    void BeginTls();

    // Reports a failure; the session goes on to LOGOUT (`polite`) or ends at once.
    void Fail(SieveError error, const std::string& text, bool polite);
    bool CheckSocketError();
    void Finish();
    void RaiseInfo(SieveInfo info, const std::string& text);
    bool Stopped() const { return stopped_; }

    TSecurity security_ = TSecurity::StartTls;
    std::string user_;
    std::string password_;
    std::string trustedFingerprint_;

    bool busy_ = false;
    bool stopped_ = false;
    Step step_ = Step::Idle;
    Request request_;
    std::vector<Request> waiting_;
    std::vector<std::string> banned_;
    Capabilities capabilities_;
    std::size_t scriptsListed_ = 0;
    bool ownScriptListed_ = false;
    std::string activeScript_;
    bool scriptTaken_ = false;
    bool challengeAnswered_ = false;
    std::string scriptName_;
    std::string script_;
    std::string edited_;
    ResponseReader reader_;
    net::CertificateInfo certificate_;
    ConnectionSession session_;
};

} // namespace mail::sieve
