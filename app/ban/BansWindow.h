#pragma once

#include "app/SettingsSnapshot.h"
#include "app/rules/BanAddress.h"
#include "platform/ui/Dialog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace mail::sieve {
class ManageSieve;
}
namespace net {
struct CertificateInfo;
}

namespace gorvane {

// "Bans...": the bans Gorvane wrote in one client's rules, each with its address and client;
// Remove takes the selected ones out, after a question, as `gorvane unban` does. Rules that
// Gorvane did not write are not listed and never touched. The Sieve filter's bans are read and
// taken out by sessions with the server, which run while the window is open.
class TfrmBans : public platform::ui::Dialog {
    Q_OBJECT
public:
    // What the Sieve filter's sessions need of the main window: the login set on the client
    // (false when there is none to use), and whether the user trusts a server's certificate
    // that the system does not vouch for.
    struct SieveAccess {
        std::function<bool(mail::sieve::ManageSieve&)> prepare;
        std::function<bool(const net::CertificateInfo&)> trust;
    };

    TfrmBans(QWidget* parent, rules::BanClient client, const SettingsSnapshot& settings, SieveAccess sieve = {});
    ~TfrmBans() override;

    // The bans as listed, in the rules' order.
    std::vector<std::string> Listed() const;
    // True while a session with the server runs.
    bool Busy() const;

    QLabel* lblBans;
    QTreeWidget* lvBans;
    QLabel* lblStatus;
    QPushButton* btnRemove;
    QPushButton* btnClose;

private:
    void Reload();
    void Show(const std::vector<std::string>& addresses);
    void btnRemoveClick();
    void Remove(const std::vector<std::string>& addresses);
    void StartSieve(const std::function<void(mail::sieve::ManageSieve&)>& request);
    void SieveError(int error, const std::string& text);
    void SieveDone();

    rules::BanClient client_;
    SettingsSnapshot settings_;
    SieveAccess access_;
    std::unique_ptr<mail::sieve::ManageSieve> sieve_;
    // What the running sessions were asked: the same requests again once a certificate is trusted.
    std::function<void(mail::sieve::ManageSieve&)> request_;
    std::vector<std::string> unbanning_;
    // What the server said of an Unban: addresses its block did not hold, and no active script.
    std::string notBanned_;
    bool noActiveScript_ = false;
    bool sieveFailed_ = false;
    bool sieveRetry_ = false;
};

} // namespace gorvane
