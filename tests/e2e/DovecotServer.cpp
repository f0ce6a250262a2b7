#include "tests/e2e/DovecotServer.h"

#include "tests/e2e/MailPeers.h"
#include "tests/support/Loopback.h"

#include <QThread>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace e2e {
namespace fs = std::filesystem;
namespace {

constexpr const char* kDovecot = "/usr/sbin/dovecot";
constexpr const char* kDoveadm = "/usr/bin/doveadm";
constexpr const char* kSieveTest = "/usr/bin/sieve-test";
constexpr const char* kSieveCompiler = "/usr/bin/sievec";
constexpr const char* kDelivery = "/usr/lib/dovecot/dovecot-lda";
// The mail user: no user of the test machine's own.
constexpr const char* kMailId = "65534";

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// False when a file could not be handed over.
bool GiveToMailUser(const std::string& path)
{
    bool all = lchown(path.c_str(), 65534, 65534) == 0;
    for (const auto& entry : fs::recursive_directory_iterator(path))
        all = lchown(entry.path().c_str(), 65534, 65534) == 0 && all;
    return all;
}

std::string Configuration(const std::string& folder, const std::string& certificate, const std::string& key,
                          bool imap)
{
    const std::string imapService =
        imap ? "service imap-login {\n  inet_listener imap {\n    address = 127.0.0.1\n    port = " +
                   std::to_string(DovecotServer::kImapPort) +
                   "\n  }\n  inet_listener imaps {\n    port = 0\n  }\n}\n"
                   "namespace inbox {\n  inbox = yes\n  mailbox Trash {\n    auto = create\n"
                   "    special_use = \\Trash\n  }\n}\n"
             : "";
    return "base_dir = " + folder + "/run\n"
           "state_dir = " + folder + "/state\n"
           "log_path = " + folder + "/dovecot.log\n"
           "instance_name = gorvane-test\n"
           "protocols = sieve" + std::string(imap ? " imap" : "") + "\n"
           "listen = 127.0.0.1\n"
           "ssl = required\n"
           "ssl_cert = <" + certificate + "\n"
           "ssl_key = <" + key + "\n"
           "disable_plaintext_auth = yes\n"
           "auth_mechanisms = plain\n"
           "mail_location = maildir:~/Maildir\n"
           "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " + folder + "/passwd\n}\n"
           "userdb {\n  driver = passwd-file\n  args = " + folder + "/passwd\n}\n"
           "service managesieve-login {\n  inet_listener sieve {\n    address = 127.0.0.1\n    port = " +
           std::to_string(DovecotServer::kPort) + "\n  }\n}\n"
           + imapService +
           "service anvil {\n  chroot =\n}\n"
           "postmaster_address = postmaster@example.org\n"
           "protocol lda {\n  mail_plugins = $mail_plugins sieve\n}\n"
           "plugin {\n  sieve = file:~/sieve;active=~/.dovecot.sieve\n}\n";
}

} // namespace

std::string DovecotServer::WhyItCannotRun()
{
    if (geteuid() != 0)
        return "Dovecot needs root to start, and these tests do not run as root";
    std::ifstream map("/proc/self/uid_map");
    unsigned long inside = 1, outside = 1, count = 0;
    if (!(map >> inside >> outside >> count) || inside != 0 || outside != 0 || count < 65536)
        return "Dovecot needs root to start, and these tests run as root of a user namespace only";
    for (const char* program : {kDovecot, kDoveadm, kSieveTest, kSieveCompiler, kDelivery})
        if (!fs::exists(program))
            return std::string(program) + " is missing: scripts/install-deps.sh installs it";
    return {};
}

DovecotServer::~DovecotServer()
{
    Stop();
}

std::string DovecotServer::Start(const std::string& folder, const std::string& certificate, const std::string& key,
                                 const std::vector<User>& users)
{
    folder_ = folder;
    fs::create_directories(folder + "/home");
    // Dovecot's own users pass through the folder to its sockets.
    for (fs::path up = folder; up.has_relative_path() && up != up.root_path(); up = up.parent_path()) {
        if (up == fs::temp_directory_path())
            break;
        fs::permissions(up, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    }
    std::string passwd;
    for (const User& user : users) {
        fs::create_directories(Home(user.name) + "/sieve");
        if (!GiveToMailUser(Home(user.name)))
            return "cannot hand " + Home(user.name) + " to the mail user";
        std::string fields;
        for (const std::string& setting : user.settings)
            fields += (fields.empty() ? "userdb_" : " userdb_") + setting;
        passwd += user.name + ":{PLAIN}" + user.password + ":" + kMailId + ":" + kMailId + "::" + Home(user.name) +
                  "::" + fields + "\n";
    }
    Write(folder + "/passwd", passwd);
    Write(folder + "/dovecot.conf", Configuration(folder, certificate, key, imap_));
    const Finished start = RunToEnd(kDovecot, {"-c", folder + "/dovecot.conf"});
    if (start.status != 0)
        return "dovecot failed to start: " + start.out + start.err + Log();
    running_ = true;
    std::vector<std::uint16_t> ports{kPort};
    if (imap_)
        ports.push_back(kImapPort);
    for (std::uint16_t port : ports) {
        for (int i = 0;; ++i) {
            const int probe = testsupport::ConnectLoopback(port);
            if (probe >= 0) {
                testsupport::CloseDescriptor(probe);
                break;
            }
            if (i == 100)
                return "dovecot never listened on port " + std::to_string(port) + ": " + Log();
            QThread::msleep(100);
        }
    }
    return {};
}

void DovecotServer::Stop()
{
    if (!running_)
        return;
    running_ = false;
    RunToEnd(kDoveadm, {"-c", folder_ + "/dovecot.conf", "stop"});
    for (int i = 0; i < 100 && fs::exists(folder_ + "/run/master.pid"); ++i)
        QThread::msleep(100);
}

std::string DovecotServer::ScriptFolder(const std::string& user) const
{
    return Home(user) + "/sieve";
}

std::string DovecotServer::ActiveScript(const std::string& user) const
{
    std::error_code error;
    const fs::path target = fs::read_symlink(Home(user) + "/.dovecot.sieve", error);
    return error ? std::string() : target.stem().string();
}

void DovecotServer::PlaceScript(const std::string& user, const std::string& name, const std::string& text, bool active)
{
    const std::string path = ScriptFolder(user) + "/" + name + ".sieve";
    Write(path, text);
    if (active)
        fs::create_symlink("sieve/" + name + ".sieve", Home(user) + "/.dovecot.sieve");
    if (!GiveToMailUser(Home(user)))
        ADD_FAILURE() << "cannot hand " << Home(user) << " to the mail user";
}

std::vector<std::string> DovecotServer::Actions(const std::string& script, const std::string& message) const
{
    // In a folder of the mail user's, where sieve-test may keep the compiled script.
    const std::string check = folder_ + "/check";
    fs::create_directories(check);
    Write(check + "/script.sieve", script);
    Write(check + "/message.eml", message);
    if (!GiveToMailUser(check))
        return {"error: cannot hand " + check + " to the mail user"};
    const Finished run = RunToEnd(kSieveTest, {"-c", folder_ + "/dovecot.conf", "-o", std::string("mail_uid=") + kMailId,
                                               "-o", std::string("mail_gid=") + kMailId, "-o",
                                               "mail_location=maildir:" + check + "/Maildir", check + "/script.sieve",
                                               check + "/message.eml"});
    if (run.status != 0)
        return {"error: " + run.out + run.err};
    std::vector<std::string> actions;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(" * "))
            actions.push_back(line);
    return actions;
}

std::string DovecotServer::CompileProblem(const std::string& script) const
{
    const std::string check = folder_ + "/compile";
    fs::create_directories(check);
    Write(check + "/script.sieve", script);
    const Finished run =
        RunToEnd(kSieveCompiler, {"-c", folder_ + "/dovecot.conf", check + "/script.sieve", check + "/script.svbin"});
    if (run.status == 0)
        return {};
    return "sievec exited with " + std::to_string(run.status) + ": " + run.out + run.err;
}

std::string DovecotServer::Deliver(const std::string& user, const std::string& message) const
{
    // Where the mail user, whom delivery runs as, may read it.
    const std::string incoming = folder_ + "/incoming";
    fs::create_directories(incoming);
    // Delivery links the file into the mailbox when it can: the next message is a file of its own.
    fs::remove(incoming + "/message.eml");
    Write(incoming + "/message.eml", message);
    if (!GiveToMailUser(incoming))
        return "cannot hand " + incoming + " to the mail user";
    const Finished run =
        RunToEnd(kDelivery, {"-c", folder_ + "/dovecot.conf", "-d", user, "-p", incoming + "/message.eml"});
    if (run.status == 0)
        return {};
    return "dovecot-lda exited with " + std::to_string(run.status) + ": " + run.out + run.err;
}

std::vector<std::string> DovecotServer::Inbox(const std::string& user) const
{
    return Mailbox(user, "INBOX");
}

std::vector<std::string> DovecotServer::Mailbox(const std::string& user, const std::string& mailbox) const
{
    // Maildir++ keeps the inbox in the Maildir itself and every other mailbox in ".NAME" there.
    const std::string folder = Home(user) + "/Maildir" + (mailbox == "INBOX" ? "" : "/." + mailbox);
    std::vector<std::string> messages;
    for (const char* part : {"/new", "/cur"}) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder + part, error))
            messages.push_back(Read(entry.path()));
    }
    return messages;
}

std::string DovecotServer::Log() const
{
    return Read(folder_ + "/dovecot.log");
}

} // namespace e2e
