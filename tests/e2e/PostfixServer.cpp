#include "tests/e2e/PostfixServer.h"

#include "tests/e2e/MailPeers.h"

#include <QThread>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPostfix = "/usr/sbin/postfix";
constexpr const char* kDovecotLda = "/usr/lib/dovecot/dovecot-lda";
constexpr auto kDeliveryWait = std::chrono::seconds(60);

// The services that smtpd, the queue and virtual delivery need; none in a chroot, none that
// sends mail anywhere.
constexpr const char* kMasterCf = R"(127.0.0.1:2525 inet n - n - - smtpd
pickup    unix  n - n 60   1 pickup
cleanup   unix  n - n -    0 cleanup
qmgr      unix  n - n 300  1 qmgr
rewrite   unix  - - n -    - trivial-rewrite
bounce    unix  - - n -    0 bounce
defer     unix  - - n -    0 bounce
trace     unix  - - n -    0 bounce
verify    unix  - - n -    1 verify
flush     unix  n - n 1000? 0 flush
proxymap  unix  - - n -    - proxymap
anvil     unix  - - n -    1 anvil
scache    unix  - - n -    1 scache
virtual   unix  - n n -    - virtual
error     unix  - - n -    - error
retry     unix  - - n -    - error
discard   unix  - - n -    - discard
postlog   unix-dgram n - n - 1 postlogd
)";

// Dovecot's delivery agent, run by Postfix as nobody with the mailbox's folder for its home;
// its configuration names no service, so no Dovecot instance needs to run.
std::string DovecotMasterCf(const std::string& folder)
{
    return "dovecot unix - n n - - pipe\n"
           "  flags=DR user=nobody:nogroup argv=/usr/bin/env HOME=" + folder + "/mail/${user} USER=${user} " +
           kDovecotLda + " -c " + folder + "/dovecot/dovecot.conf -f ${sender}\n";
}

std::string DovecotConf(const std::string& folder)
{
    return "base_dir = " + folder + "/dovecot/run\n"
           "state_dir = " + folder + "/dovecot/state\n"
           "log_path = " + folder + "/dovecot/dovecot.log\n"
           "instance_name = gorvane-delivery\n"
           "protocols =\n"
           "ssl = no\n"
           "mail_location = maildir:~\n"
           "postmaster_address = postmaster@" + PostfixServer::kDomain + "\n";
}

std::string MainCf(const std::string& folder)
{
    std::ostringstream text;
    text << "compatibility_level = 3.6\n"
         << "queue_directory = " << folder << "/queue\n"
         << "data_directory = " << folder << "/data\n"
         << "maillog_file = " << folder << "/maillog\n"
         << "maillog_file_prefixes = " << folder << "\n"
         << "myhostname = mail.gorvane.test\n"
         << "mydomain = gorvane.test\n"
         << "mydestination =\n"
         << "relay_domains =\n"
         << "alias_maps =\n"
         << "alias_database =\n"
         << "inet_interfaces = 127.0.0.1\n"
         << "inet_protocols = ipv4\n"
         << "mynetworks = 127.0.0.0/8\n"
         << "smtpd_relay_restrictions = permit_mynetworks, reject_unauth_destination\n"
         // Nothing leaves: mail for anywhere else fails at once.
         << "default_transport = error:no mail leaves this test\n"
         << "relay_transport = error:no mail leaves this test\n"
         << "virtual_mailbox_domains = " << PostfixServer::kDomain << "\n"
         << "virtual_mailbox_base = " << folder << "/mail\n"
         << "virtual_mailbox_maps = texthash:" << folder << "/etc/mailboxes\n"
         << "virtual_uid_maps = static:65534\n"
         << "virtual_gid_maps = static:65534\n"
         // The checks of a careful site.
         << "smtpd_helo_required = yes\n"
         << "smtpd_helo_restrictions = reject_invalid_helo_hostname, reject_non_fqdn_helo_hostname\n"
         << "strict_rfc821_envelopes = yes\n"
         << "smtpd_forbid_bare_newline = yes\n"
         << "strict_7bit_headers = yes\n"
         << "strict_8bitmime_body = yes\n";
    return text.str();
}

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

bool Own(const std::string& path, const char* user, const char* groupName)
{
    const passwd* account = getpwnam(user);
    const group* team = getgrnam(groupName);
    return account && team && chown(path.c_str(), account->pw_uid, team->gr_gid) == 0;
}

Finished Postfix(const std::string& folder, const std::string& command)
{
    return RunToEnd(kPostfix, {"-c", folder + "/etc", command});
}

} // namespace

std::string PostfixServer::WhyItCannotRun()
{
    if (geteuid() != 0)
        return "Postfix needs root to start, and these tests do not run as root";
    // Root of a user namespace of its own owns nothing that Postfix's users could own.
    std::ifstream map("/proc/self/uid_map");
    unsigned long inside = 1, outside = 1, count = 0;
    if (!(map >> inside >> outside >> count) || inside != 0 || outside != 0 || count < 65536)
        return "Postfix needs root to start, and these tests run as root of a user namespace only";
    return {};
}

PostfixServer::~PostfixServer()
{
    Stop();
}

std::string PostfixServer::Start(const std::string& folder, const std::vector<std::string>& localParts,
                                 Delivery delivery)
{
    if (!fs::exists(kPostfix))
        return std::string(kPostfix) + " is missing: scripts/install-deps.sh installs it";
    folder_ = folder;
    for (const char* sub : {"etc", "queue", "data", "mail"})
        fs::create_directories(folder + "/" + sub);
    // Postfix's own users pass through the folder to its queue; virtual delivery writes as nobody.
    chmod(folder.c_str(), 0755);
    if (!Own(folder + "/data", "postfix", "postfix") || !Own(folder + "/mail", "nobody", "nogroup"))
        return "cannot hand the folders to Postfix's users";
    std::string mainCf = MainCf(folder);
    std::string masterCf = kMasterCf;
    if (delivery == Delivery::Dovecot) {
        if (!fs::exists(kDovecotLda))
            return std::string(kDovecotLda) + " is missing: scripts/install-deps.sh installs it";
        for (const char* sub : {"dovecot", "dovecot/run", "dovecot/state"})
            fs::create_directories(folder + "/" + sub);
        Write(folder + "/dovecot/dovecot.conf", DovecotConf(folder));
        Write(folder + "/dovecot/dovecot.log", "");
        if (!Own(folder + "/dovecot/dovecot.log", "nobody", "nogroup") ||
            !Own(folder + "/dovecot/run", "nobody", "nogroup") || !Own(folder + "/dovecot/state", "nobody", "nogroup"))
            return "cannot hand Dovecot's folders to nobody";
        mainCf += "virtual_transport = dovecot\ndovecot_destination_recipient_limit = 1\n";
        masterCf += DovecotMasterCf(folder);
        for (const std::string& local : localParts) {
            fs::create_directories(folder + "/mail/" + local);
            if (!Own(folder + "/mail/" + local, "nobody", "nogroup"))
                return "cannot hand the mailboxes to nobody";
        }
    }
    Write(folder + "/etc/main.cf", mainCf);
    Write(folder + "/etc/master.cf", masterCf);
    std::string mailboxes;
    for (const std::string& local : localParts)
        mailboxes += local + "@" + kDomain + " " + local + "/\n";
    Write(folder + "/etc/mailboxes", mailboxes);

    const Finished start = Postfix(folder, "start");
    if (start.status != 0)
        return "postfix start failed: " + start.out + start.err + Log();
    running_ = true;
    return {};
}

void PostfixServer::Stop()
{
    if (!running_)
        return;
    running_ = false;
    Postfix(folder_, "stop");
    // "status" answers 0 while the master still runs.
    for (int i = 0; i < 100 && Postfix(folder_, "status").status == 0; ++i)
        QThread::msleep(100);
}

std::vector<std::string> PostfixServer::Delivered(const std::string& localPart) const
{
    std::vector<std::string> files;
    const fs::path box = fs::path(folder_) / "mail" / localPart / "new";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(box, error))
        files.push_back(entry.path().string());
    return files;
}

bool PostfixServer::WaitForDelivery(const std::vector<std::pair<std::string, std::size_t>>& counts) const
{
    const auto deadline = std::chrono::steady_clock::now() + kDeliveryWait;
    for (;;) {
        bool all = true;
        for (const auto& [local, count] : counts)
            all = all && Delivered(local).size() >= count;
        if (all)
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QThread::msleep(100);
    }
}

std::string PostfixServer::Log() const
{
    std::ostringstream text;
    for (const char* file : {"/maillog", "/dovecot/dovecot.log"}) {
        std::ifstream log(folder_ + file, std::ios::binary);
        text << log.rdbuf();
    }
    return text.str();
}

} // namespace e2e
