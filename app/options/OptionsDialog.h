#pragma once

#include "app/options/ClientSearch.h"
#include "platform/ui/Dialog.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QPushButton;

namespace platform::registry {
class Store;
}
namespace platform::ui {
class ComboEdit;
class FolderBrowse;
class FormStorage;
class SingleLineEdit;
} // namespace platform::ui

namespace gorvane {

class TfrmServer;
class TfrmSieve;
namespace options {
class PasswordKeeper;
}

// The options dialog: the mail clients' folders, whether a notification is sent, and the
// server, return address and name it is sent with. Its storage keeps the controls in the
// registry, loading them whenever the dialog is shown and saving them when it closes with OK.
// Cancel, Esc and the close box keep nothing: the controls go back to what was loaded, the
// settings file is not written, and a password typed in "Server..." or "Sieve..." since the
// dialog opened goes nowhere.
class TfrmOptions : public platform::ui::Dialog {
    Q_OBJECT
public:
    // `store` is the registry's file; the default one when empty.
    explicit TfrmOptions(std::shared_ptr<platform::registry::Store> store = {}, QWidget* parent = nullptr);
    ~TfrmOptions() override;

    // Opens a file for editing through the desktop; a file type without a program of its own
    // goes to the text editor.
    void OpenMessageFile(const std::string& path);

    // The certificate that the user chose to trust for a server and port, as a SHA-256
    // fingerprint; empty for none.
    std::string TrustedFingerprint(const std::string& server, std::uint16_t port) const;
    // Throws platform::Error when the settings file cannot be written.
    void TrustCertificate(const std::string& server, std::uint16_t port, const std::string& fingerprint);
    // The password of the login that "Server..." names, from the keyring or asked once per run.
    std::string PasswordFor(const std::string& server, const std::string& user);
    // Where passwords are kept; a test may put another keyring in place of the desktop's.
    void SetPasswordKeeper(std::unique_ptr<options::PasswordKeeper> keeper);

    void done(int result) override;

    // The mail clients found when the dialog was last shown (ClientSearch.h), and whether its
    // store held no options then: a first start, whose folders were taken from what was found.
    // The start's own loading looks for the clients only on a first start; each showing on the
    // screen looks again.
    const options::FoundClients& FoundClients() const { return found_; }
    bool FirstStart() const { return firstStart_; }

    platform::ui::ComboEdit* edPegasus;
    platform::ui::ComboEdit* edEudora;
    platform::ui::ComboEdit* edNetscape;
    platform::ui::ComboEdit* edThunderbird;
    QCheckBox* cbNotify;
    QPushButton* btnEdit;
    platform::ui::SingleLineEdit* edServer;
    platform::ui::SingleLineEdit* edRAddress;
    platform::ui::SingleLineEdit* edName;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    // "Server...": the port, the security and the login of the SMTP server.
    QPushButton* btnServer;
    TfrmServer* frmServer;
    // "Sieve...": the ManageSieve service that takes the rule of the server's Sieve filter.
    QPushButton* btnSieve;
    TfrmSieve* frmSieve;
    platform::ui::FolderBrowse* FolderBrowse1;
    platform::ui::FormStorage* FormStorage1;

private:
    void CreateControls();
    void FitCaptions();
    void ApplyInitialValues();
    void Browse(platform::ui::ComboEdit* box, const std::string& title);
    void FindClients();
    void OfferFoundClients();
    void TakeFoundFolders();
    bool NothingStored() const;

    void edPegasusButtonClick();
    void edEudoraButtonClick();
    void edNetscapeButtonClick();
    void edThunderbirdButtonClick();
    void cbNotifyClick();
    void btnEditClick();
    void btnServerClick();
    void btnSieveClick();
    // A store kept before the submission settings existed holds a server on port 25 without
    // TLS: it keeps working as it did.
    void ReadLegacyServer();

    // A password typed and confirmed in "Server..." or "Sieve...": kept once OK ends this dialog.
    struct TypedPassword {
        std::string server;
        std::string user;
        std::string password;
    };
    void KeepTypedPasswords(bool keep);

    std::shared_ptr<platform::registry::Store> store_;
    std::unique_ptr<options::PasswordKeeper> passwords_;
    std::vector<TypedPassword> typed_;
    options::FoundClients found_;
    bool firstStart_ = false;
};

} // namespace gorvane
