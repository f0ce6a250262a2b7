#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Debian's Dovecot with Pigeonhole as a real ManageSieve server: an instance of its own,
// configured and started by the test in a folder of its own, listening on 127.0.0.1 only, TLS
// required, users from a passwd file, each user's scripts in a folder under their home; and
// Pigeonhole's sieve-test to judge what a stored script does with a message, sievec to judge
// whether it compiles, and Dovecot's local delivery to run the user's active script on mail.
// When asked, it serves IMAP too, for a mail client of the test's own: a login in plain text
// (the loopback counts as secure) and a Trash that is made when first asked for.
namespace e2e {

class DovecotServer {
public:
    static constexpr std::uint16_t kPort = 4190;
    static constexpr std::uint16_t kImapPort = 143;

    struct User {
        std::string name;
        std::string password;
        // Settings of the server that this user has a value of its own for ("sieve_max_script_size=100"),
        // given to Dovecot as fields of the user database.
        std::vector<std::string> settings;
    };

    // Empty when this process may start Dovecot; else why it may not.
    static std::string WhyItCannotRun();

    ~DovecotServer();

    // Serves IMAP on kImapPort as well, from the next Start.
    void ServeImap() { imap_ = true; }

    // Writes the configuration under `folder` (which must not exist yet) with a certificate and
    // key in PEM files, starts the instance and waits until it listens. Empty on success.
    std::string Start(const std::string& folder, const std::string& certificate, const std::string& key,
                      const std::vector<User>& users);
    void Stop();

    // A user's script folder, and the name of the active script ("" for none).
    std::string ScriptFolder(const std::string& user) const;
    std::string ActiveScript(const std::string& user) const;
    // Puts a script in place as if the user had stored it before, active when asked.
    void PlaceScript(const std::string& user, const std::string& name, const std::string& text, bool active);

    // What sieve-test says the script does with the message: the lines of its performed actions
    // and of its implicit keep, as " * discard" or " * store message in folder: INBOX"; the
    // first line is "error: ..." when it could not run.
    std::vector<std::string> Actions(const std::string& script, const std::string& message) const;

    // Empty when sievec compiles the script; else its words.
    std::string CompileProblem(const std::string& script) const;

    // Delivers the message to the user as the mail server does, through the user's active
    // script; empty on success, else dovecot-lda's words.
    std::string Deliver(const std::string& user, const std::string& message) const;
    // The messages the user's inbox holds, in no particular order.
    std::vector<std::string> Inbox(const std::string& user) const;
    // The same for another of the user's mailboxes ("Trash").
    std::vector<std::string> Mailbox(const std::string& user, const std::string& mailbox) const;

    std::string Log() const;

private:
    std::string Home(const std::string& user) const { return folder_ + "/home/" + user; }

    std::string folder_;
    bool imap_ = false;
    bool running_ = false;
};

} // namespace e2e
