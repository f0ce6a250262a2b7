#include "mail/ManageSieve/ManageSieve.h"

#include "mail/Inetmail/Capabilities.h"
#include "mail/Inetmail/SaslPlain.h"
#include "mail/Inetmail/SocketErrors.h"
#include "mail/ManageSieve/BanBlock.h"
#include "platform/ansi/TextCase.h"
#include "platform/messages/MessageQueue.h"

#include <algorithm>
#include <utility>

namespace mail::sieve {
namespace {

namespace msg = platform::messages;

constexpr std::size_t kReadSize = 4096;

// A person keeps a handful of scripts and Dovecot sets no limit of its own; a list longer than
// this is a server bent on wearing the client down.
constexpr std::size_t kMaxScripts = 1024;

// A literal's head, which a client always sends without waiting for the server's go-ahead
// (RFC 5804, section 4); shown in place of the literal in the events.
std::string LiteralHead(const std::string& text)
{
    return "{" + std::to_string(text.size()) + "+}";
}

std::string Literal(const std::string& text)
{
    return LiteralHead(text) + "\r\n" + text;
}

// A string as a command's argument: quoted when it can be (the same escapes as a script's
// strings), else a literal.
std::string ProtocolString(const std::string& text)
{
    const bool quotable = text.size() <= 1024 && text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
    return quotable ? SieveQuoted(text) : Literal(text);
}

std::string Joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : ", ") + word;
    return text;
}

// The server's words on a refusal, with its code when it gave one.
std::string Reason(const Response& response)
{
    const std::string text = response.text.empty() ? "(no reason given)" : response.text;
    return response.code.empty() ? text : text + " [" + response.code + "]";
}

} // namespace

ManageSieve::ManageSieve(TComponent* owner)
    : TVelaSocket(owner),
      session_(*this,
               {
                   .stopped = [this] { return Stopped(); },
                   .socketFailed = [this] { return CheckSocketError(); },
                   .resolving = {},
                   .resolved = {},
                   .connected = [this] { HandleConnect(); },
                   .closed = [this] { HandleClose(); },
                   .timedOut = [this] { Fail(SieveError::Timeout, "Connection timed out", false); },
                   .received = [this](std::string& plain) { return TakeText(plain); },
                   .expired = [this](const std::string& text) { Fail(SieveError::Timeout, text, false); },
                   .tlsEstablished = [this] { TlsEstablished(); },
                   .tlsUntrusted =
                       [this] {
                           certificate_ = session_.Tls().Certificate();
                           Fail(SieveError::CertificateUntrusted, net::UntrustedCertificateText(certificate_), false);
                       },
                   .tlsFailed = [this](const std::string& failure) { Fail(SieveError::TlsFailed, failure, false); },
               },
               ConnectionSession::Pumping::OnlyWhenFull, kReadSize)
{
    OnMessage = [this](msg::Message& message) { HandleDone(message); };
    Port = kPort;
}

ManageSieve::~ManageSieve()
{
    platform::secrets::Wipe(password_);
}

void ManageSieve::SetStep(Step step)
{
    step_ = step;
    if (OnStep)
        OnStep(step);
}

void ManageSieve::RaiseInfo(SieveInfo info, const std::string& text)
{
    if (!OnInfo)
        return;
    const InHandler running = session_.HandlerRunning();
    OnInfo(this, info, text);
}

void ManageSieve::Ban(const std::vector<std::string>& addresses)
{
    Queue(Action::Ban, addresses);
}

void ManageSieve::ListBans()
{
    Queue(Action::ListBans, {});
}

void ManageSieve::Unban(const std::vector<std::string>& addresses)
{
    Queue(Action::Unban, addresses);
}

void ManageSieve::Queue(Action action, const std::vector<std::string>& addresses)
{
    for (const std::string& address : addresses) {
        if (const std::string problem = AddressProblem(address); !problem.empty()) {
            if (OnError)
                OnError(this, SieveError::NotAnAddress, problem + ": " + address);
            return;
        }
    }
    if (busy_) {
        // Requests of one kind asked for one after another go in one session; a different
        // kind waits for its own, so that they are done in the order asked.
        if (!waiting_.empty() && waiting_.back().action == action)
            waiting_.back().addresses.insert(waiting_.back().addresses.end(), addresses.begin(), addresses.end());
        else
            waiting_.push_back({action, addresses});
        return;
    }
    request_ = {action, addresses};
    Begin();
}

void ManageSieve::Begin()
{
    busy_ = true;
    stopped_ = false;
    capabilities_ = {};
    scriptsListed_ = 0;
    ownScriptListed_ = false;
    activeScript_.clear();
    scriptTaken_ = false;
    challengeAnswered_ = false;
    scriptName_.clear();
    script_.clear();
    edited_.clear();
    banned_.clear();
    reader_ = ResponseReader();
    certificate_ = {};
    session_.DropTls();
    session_.StartDeadline();
    SetStep(Step::Greeting);
    if (!session_.Open())
        Fail(SieveError::Network, "The sockets library could not be started", false);
}

void ManageSieve::LookupDone()
{
    session_.LookedUp();
}

bool ManageSieve::CheckSocketError()
{
    if (Stopped())
        return true;
    if (LastError == 0)
        return false;
    // After LOGOUT the session's work is done; a reset on the way out changes nothing.
    if (step_ == Step::Logout) {
        Finish();
        return true;
    }
    Fail(SieveError::Network, FailureForSocketError(LastError).text, false);
    return true;
}

void ManageSieve::HandleConnect()
{
    RaiseInfo(SieveInfo::Connected, ServerAddress);
    if (security_ == TSecurity::Tls && !Stopped()) {
        SetStep(Step::Handshake);
        BeginTls();
    }
}

void ManageSieve::BeginTls()
{
    // Nothing the server said before the handshake counts after it.
    reader_.Clear();
    capabilities_ = {};
    session_.BeginTls(trustedFingerprint_);
}

void ManageSieve::TlsEstablished()
{
    certificate_ = session_.Tls().Certificate();
    RaiseInfo(SieveInfo::TlsStarted, session_.Tls().Description());
    // Under implicit TLS the greeting comes now; after STARTTLS the capabilities again.
    if (!Stopped())
        SetStep(security_ == TSecurity::Tls ? Step::Greeting : Step::TlsCapabilities);
}

bool ManageSieve::TakeText(const std::string& plain)
{
    reader_.Feed(plain.data(), plain.size());
    Line line;
    ResponseReader::Status status;
    while (!Stopped() && (status = reader_.Next(line)) == ResponseReader::Status::Line)
        TakeLine(line);
    if (!Stopped() && status == ResponseReader::Status::Bad)
        Fail(SieveError::UnexpectedResponse, reader_.Problem(), false);
    return !Stopped();
}

void ManageSieve::HandleClose()
{
    if (Stopped())
        return;
    if (step_ == Step::Logout) {
        Finish();
        return;
    }
    if (CheckSocketError())
        return;
    Fail(SieveError::ServerClosed, "The server closed the connection", false);
}

void ManageSieve::TakeLine(const Line& line)
{
    Response response;
    if (!ReadResponse(line, response)) {
        TakeData(line);
        return;
    }
    // Only a whole response is progress: data lines one by one, however slowly they come, are
    // not, or a server could hold the session for ever a line at a time.
    session_.Progress();
    TakeResponse(response);
}

void ManageSieve::TakeData(const Line& line)
{
    const bool string = !line.empty() && line[0].kind == Token::Kind::String;
    switch (step_) {
    case Step::Greeting:
    case Step::TlsCapabilities: {
        if (!string)
            return;
        const std::string name = platform::ansi::AsciiLower(line[0].text);
        const std::string value = line.size() > 1 && line[1].kind == Token::Kind::String ? line[1].text : "";
        if (name == "starttls") {
            capabilities_.startTls = true;
        } else if (name == "version") {
            capabilities_.version = true;
        } else if (name == "sasl") {
            capabilities_.sasl.clear();
            std::size_t start = 0;
            while (start < value.size()) {
                const std::size_t end = std::min(value.find(' ', start), value.size());
                // A word that is no mechanism's name is no offer.
                if (const std::string word = value.substr(start, end - start); IsMechanismName(word))
                    capabilities_.sasl.push_back(platform::ansi::AsciiLower(word));
                start = end + 1;
            }
        }
        return;
    }
    case Step::ListScripts: {
        if (!string)
            return;
        if (++scriptsListed_ > kMaxScripts) {
            Fail(SieveError::UnexpectedResponse, "LISTSCRIPTS: more than " + std::to_string(kMaxScripts) + " scripts",
                 false);
            return;
        }
        const bool active =
            line.size() > 1 && line[1].kind == Token::Kind::Atom && platform::ansi::AsciiLower(line[1].text) == "active";
        if (active && !activeScript_.empty()) {
            // Which of them the user's mail goes through cannot be told: none is edited.
            Fail(SieveError::UnexpectedResponse, "LISTSCRIPTS: more than one active script", false);
            return;
        }
        if (active)
            activeScript_ = line[0].text;
        // Only whether the program's own script is there matters; the other names are not kept.
        ownScriptListed_ = ownScriptListed_ || line[0].text == kNewScriptName;
        return;
    }
    case Step::GetScript:
        // Exactly one string, the script, and then OK: anything else could put a script of the
        // server's making in place of the user's.
        if (!string || line.size() != 1) {
            Fail(SieveError::UnexpectedResponse, "GETSCRIPT: a line that is not the script", false);
            return;
        }
        if (scriptTaken_) {
            Fail(SieveError::UnexpectedResponse, "GETSCRIPT: more than one script", false);
            return;
        }
        scriptTaken_ = true;
        script_ = line[0].text;
        return;
    case Step::Authenticate:
        // A challenge, although PLAIN went with its response: give up the exchange, and the
        // server's NO says why. Once: a server that asks on has no answer to wait for.
        if (!challengeAnswered_) {
            challengeAnswered_ = true;
            SendCommand("\"*\"");
        }
        return;
    default:
        return;
    }
}

void ManageSieve::TakeResponse(const Response& response)
{
    if (step_ == Step::Logout) {
        Finish();
        return;
    }
    if (response.kind == Response::Kind::Bye) {
        Fail(SieveError::ServerClosed, Reason(response), false);
        return;
    }
    const bool ok = response.kind == Response::Kind::Ok;
    switch (step_) {
    case Step::Greeting:
    case Step::TlsCapabilities:
        if (!ok) {
            Fail(SieveError::UnexpectedResponse, "The server's greeting: " + Reason(response), true);
            return;
        }
        AfterCapabilities();
        return;
    case Step::StartTls:
        if (!ok) {
            Fail(SieveError::TlsFailed, "STARTTLS refused: " + Reason(response), true);
            return;
        }
        SetStep(Step::Handshake);
        BeginTls();
        return;
    case Step::Authenticate:
        if (!ok) {
            Fail(SieveError::LoginRefused, Reason(response), true);
            return;
        }
        RaiseInfo(SieveInfo::LoggedIn, user_);
        if (Stopped())
            return;
        SetStep(Step::ListScripts);
        SendCommand("LISTSCRIPTS");
        return;
    case Step::ListScripts:
        if (!ok) {
            Fail(SieveError::ServerRefused, "LISTSCRIPTS: " + Reason(response), true);
            return;
        }
        AfterScriptList();
        return;
    case Step::GetScript:
        if (!ok && scriptTaken_) {
            Fail(SieveError::UnexpectedResponse, "GETSCRIPT: a NO after the script: " + Reason(response), true);
            return;
        }
        if (!ok) {
            Fail(SieveError::ServerRefused, "GETSCRIPT: " + Reason(response), true);
            return;
        }
        if (!scriptTaken_) {
            Fail(SieveError::UnexpectedResponse, "GETSCRIPT: an OK without the script", true);
            return;
        }
        AfterScript();
        return;
    case Step::CheckScript:
        if (!ok) {
            Fail(SieveError::ScriptRefused, Reason(response), true);
            return;
        }
        PutScript();
        return;
    case Step::PutScript:
        if (!ok) {
            Fail(SieveError::ScriptRefused, Reason(response), true);
            return;
        }
        RaiseInfo(SieveInfo::ScriptStored, scriptName_);
        if (!Stopped())
            Activate();
        return;
    case Step::SetActive:
        if (!ok) {
            Fail(SieveError::ServerRefused, "SETACTIVE: " + Reason(response), true);
            return;
        }
        RaiseInfo(SieveInfo::Activated, scriptName_);
        if (!Stopped())
            Logout();
        return;
    default:
        Fail(SieveError::UnexpectedResponse, "A response nothing asked for: " + Reason(response), true);
        return;
    }
}

void ManageSieve::AfterCapabilities()
{
    if (security_ == TSecurity::StartTls && !session_.Tls().Active()) {
        // No fall-back to plain text: the user asked for the connection to be protected.
        if (!capabilities_.startTls) {
            Fail(SieveError::TlsNotOffered, "The server does not offer STARTTLS", true);
            return;
        }
        SetStep(Step::StartTls);
        SendCommand("STARTTLS");
        return;
    }
    SendAuthenticate();
}

void ManageSieve::SendAuthenticate()
{
    if (!session_.Tls().Encrypted()) {
        Fail(SieveError::LoginNeedsEncryption, "The user name and password are sent only over an encrypted connection",
             true);
        return;
    }
    if (std::find(capabilities_.sasl.begin(), capabilities_.sasl.end(), "plain") == capabilities_.sasl.end()) {
        Fail(SieveError::LoginNotOffered, "The server does not offer PLAIN: it offers " +
                                              (capabilities_.sasl.empty() ? std::string("none") : Joined(capabilities_.sasl)),
             true);
        return;
    }
    SetStep(Step::Authenticate);
    // A quoted string holds no more than 1024 characters; a longer login goes as a literal.
    // Every buffer that holds the login is wiped once the command is out.
    std::string response = PlainResponse(user_, password_);
    const platform::secrets::WipeOnExit wipeResponse(response);
    std::string argument = ProtocolString(response);
    const platform::secrets::WipeOnExit wipeArgument(argument);
    std::string command = "AUTHENTICATE \"PLAIN\" " + argument;
    const platform::secrets::WipeOnExit wipeCommand(command);
    SendCommand(command, std::string("AUTHENTICATE \"PLAIN\" ") + kHiddenCredentials);
}

void ManageSieve::AfterScriptList()
{
    if (activeScript_.empty() && request_.action != Action::Ban) {
        // Without an active script no ban of the program's acts on the user's mail; one in an
        // inactive script is left for a later ban to activate.
        RaiseInfo(SieveInfo::NoActiveScript, user_);
        if (!Stopped())
            Logout();
        return;
    }
    // The active script is the user's; without one, a script of the program's own, which an
    // earlier session may have stored already.
    scriptName_ = activeScript_.empty() ? std::string(kNewScriptName) : activeScript_;
    if (activeScript_.empty() && !ownScriptListed_) {
        AfterScript();
        return;
    }
    SetStep(Step::GetScript);
    SendCommand("GETSCRIPT " + ProtocolString(scriptName_));
}

ManageSieve::ScriptEdit ManageSieve::EditedScript() const
{
    ScriptEdit edit;
    if (request_.action == Action::Ban) {
        BanEdit ban = AddToBlock(script_, request_.addresses);
        edit.problem = std::move(ban.problem);
        edit.script = std::move(ban.script);
        edit.changed = !ban.added.empty();
        if (!edit.changed) {
            edit.untouchedInfo = SieveInfo::AlreadyBanned;
            edit.untouched = Joined(request_.addresses);
        }
        return edit;
    }
    UnbanEdit unban = RemoveFromBlock(script_, request_.addresses);
    edit.problem = std::move(unban.problem);
    edit.script = std::move(unban.script);
    edit.changed = !unban.removed.empty();
    if (!unban.absent.empty()) {
        edit.untouchedInfo = SieveInfo::NotBanned;
        edit.untouched = Joined(unban.absent);
    }
    return edit;
}

void ManageSieve::AfterScript()
{
    if (request_.action == Action::ListBans) {
        BlockSplit split = SplitBlock(script_);
        if (!split.problem.empty()) {
            Fail(SieveError::ScriptNotUnderstood, split.problem, true);
            return;
        }
        banned_ = std::move(split.banned);
        Logout();
        return;
    }
    const ScriptEdit edit = EditedScript();
    if (!edit.problem.empty()) {
        Fail(SieveError::ScriptNotUnderstood, edit.problem, true);
        return;
    }
    if (edit.untouchedInfo) {
        RaiseInfo(*edit.untouchedInfo, edit.untouched);
        if (Stopped())
            return;
    }
    if (!edit.changed) {
        Activate();
        return;
    }
    edited_ = edit.script;
    // A server of the first drafts has no CHECKSCRIPT; its PUTSCRIPT checks as well.
    if (capabilities_.version) {
        SetStep(Step::CheckScript);
        SendCommand("CHECKSCRIPT " + Literal(edited_), "CHECKSCRIPT " + LiteralHead(edited_));
        return;
    }
    PutScript();
}

void ManageSieve::PutScript()
{
    SetStep(Step::PutScript);
    const std::string head = "PUTSCRIPT " + ProtocolString(scriptName_) + " ";
    SendCommand(head + Literal(edited_), head + LiteralHead(edited_));
}

void ManageSieve::Activate()
{
    if (activeScript_ == scriptName_) {
        Logout();
        return;
    }
    SetStep(Step::SetActive);
    SendCommand("SETACTIVE " + ProtocolString(scriptName_));
}

void ManageSieve::Logout()
{
    SetStep(Step::Logout);
    SendCommand("LOGOUT");
}

void ManageSieve::SendCommand(const std::string& command, const std::string& shown)
{
    if (Stopped())
        return;
    RaiseInfo(SieveInfo::Sending, shown.empty() ? command : shown);
    // It may carry the login: made in one buffer of its full size, so that no copy of it is
    // freed unwiped on the way, and wiped once out.
    std::string wire;
    wire.reserve(command.size() + 2);
    wire.append(command).append("\r\n");
    session_.Send(wire.data(), wire.size());
    platform::secrets::Wipe(wire);
}

void ManageSieve::Fail(SieveError error, const std::string& text, bool polite)
{
    if (Stopped())
        return;
    if (OnError) {
        const InHandler running = session_.HandlerRunning();
        OnError(this, error, text);
    }
    if (Stopped())
        return;
    if (polite && Connected) {
        Logout();
        return;
    }
    Finish();
}

void ManageSieve::Cancel()
{
    if (busy_ && !Stopped())
        Finish();
}

void ManageSieve::Finish()
{
    if (Stopped())
        return;
    stopped_ = true;
    session_.StopDeadline();
    Close();
    session_.DropTls();
    SetStep(Step::Idle);
    msg::PostWindowMessage(WindowHandle, WM_SIEVEDONE, 0, 0);
}

void ManageSieve::HandleDone(msg::Message& message)
{
    if (message.Msg != WM_SIEVEDONE)
        return;
    busy_ = false;
    if (OnDone)
        OnDone(this);
    if (!busy_ && !waiting_.empty()) {
        request_ = std::move(waiting_.front());
        waiting_.erase(waiting_.begin());
        Begin();
    }
    // No session follows that would need it.
    if (!busy_)
        platform::secrets::Wipe(password_);
}

} // namespace mail::sieve
