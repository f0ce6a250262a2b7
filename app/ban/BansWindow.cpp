/*
 * Shows the bans of one client and takes the selected ones out. For a rule file, listing and
 * removal happen at once, within the call. For Sieve each is a request whose outcome arrives later
 * through OnInfo, OnError and OnDone: the first two only record or report, and SieveDone decides
 * what follows, be it the same request again, a fresh listing after a removal, or the final text
 * and list. The unbanning_ member carries the addresses of a removal across these requests, and
 * while it is filled a listing counts as the second half of that removal.
 */
#include "app/ban/BansWindow.h"

#include "app/ban/BanClients.h"
#include "app/ban/BanList.h"
#include "app/ban/BanRule.h"
#include "app/ban/BanText.h"
#include "app/notify/SieveErrorBox.h"
#include "mail/ManageSieve/ManageSieve.h"
#include "platform/error/Error.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormFont.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/QtEventLoop.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace gorvane {
namespace {

using platform::ui::Guarded;
using platform::ui::RunGuarded;

// As in the main window: the shortest wait a mail client must give a server's reply.
constexpr std::int32_t kReplyLimitSeconds = 5 * 60;

} // namespace

// The controls come first, then the signals, then the Sieve client with its handlers. Reload must
// stay last: it fills the list and may start a request whose events use all of these.
TfrmBans::TfrmBans(QWidget* parent, rules::BanClient client, const SettingsSnapshot& settings, SieveAccess sieve)
    : Dialog(parent, Centering::EveryShow), client_(client), settings_(settings), access_(std::move(sieve))
{
    setObjectName("frmBans");
    const QString clientName = QString::fromLatin1(ban::NameOf(client_).shown);
    setWindowTitle(tr("Bans in %1").arg(clientName));
    platform::ui::UseFormFont(*this);

    lblBans = new QLabel(tr("The senders that Gorvane banned in the rules of %1:").arg(clientName), this);
    lblBans->setObjectName("lblBans");
    lblBans->setWordWrap(true);
    lvBans = new QTreeWidget(this);
    lvBans->setObjectName("lvBans");
    lvBans->setColumnCount(2);
    lvBans->setHeaderLabels({tr("Address"), tr("Client")});
    lvBans->setRootIsDecorated(false);
    lvBans->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvBans->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvBans->header()->setStretchLastSection(false);
    lblBans->setBuddy(lvBans);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName("lblStatus");
    lblStatus->setWordWrap(true);
    // The status names addresses, and by default a QLabel takes text that looks like markup as
    // rich text; this shows them as they are written.
    lblStatus->setTextFormat(Qt::PlainText);
    btnRemove = new QPushButton(tr("&Remove"), this);
    btnRemove->setObjectName("btnRemove");
    btnRemove->setEnabled(false);
    btnClose = new QPushButton(tr("&Close"), this);
    btnClose->setObjectName("btnClose");
    btnClose->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRemove);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblBans);
    layout->addWidget(lvBans, 1);
    layout->addWidget(lblStatus);
    layout->addLayout(buttons);
    resize(380, 260);

    // A selection made while a request runs must not enable the button, since a second removal
    // would overwrite unbanning_ and request_ under the first.
    connect(lvBans, &QTreeWidget::itemSelectionChanged, this,
            [this] { btnRemove->setEnabled(!lvBans->selectedItems().isEmpty() && !Busy()); });
    connect(btnRemove, &QPushButton::clicked, this, Guarded([this] { btnRemoveClick(); }));
    connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });

    // Only the Sieve client gets a session object; for the others sieve_ stays null, which Busy()
    // allows for.
    if (client_ == rules::BanClient::Sieve) {
        platform::ui::UseQtEventLoop();
        sieve_ = std::make_unique<mail::sieve::ManageSieve>();
        sieve_->setTimeoutReply(kReplyLimitSeconds);
        // Infos arrive before the request is over, so they are only noted here and told by
        // SieveDone.
        sieve_->OnInfo = [this](platform::component::TComponent*, mail::sieve::SieveInfo info, const std::string& text) {
            if (info == mail::sieve::SieveInfo::NotBanned)
                notBanned_ = text;
            else if (info == mail::sieve::SieveInfo::NoActiveScript)
                noActiveScript_ = true;
        };
        sieve_->OnError = [this](platform::component::TComponent*, mail::sieve::SieveError error, const std::string& text) {
            RunGuarded([&] { SieveError(static_cast<int>(error), text); });
        };
        sieve_->OnDone = [this](platform::component::TComponent*) { RunGuarded([&] { SieveDone(); }); };
    }
    RunGuarded([this] { Reload(); });
}

// The client goes first, while the window it reports to is still whole.
TfrmBans::~TfrmBans()
{
    sieve_.reset();
}

// Reads the addresses from the items' data, in the order shown, so it gives the list on screen and
// not what the file or the server holds by now.
std::vector<std::string> TfrmBans::Listed() const
{
    std::vector<std::string> addresses;
    for (int i = 0; i < lvBans->topLevelItemCount(); ++i)
        addresses.push_back(lvBans->topLevelItem(i)->data(0, Qt::UserRole).toString().toStdString());
    return addresses;
}

bool TfrmBans::Busy() const
{
    return sieve_ && sieve_->Busy();
}

// For a rule file the list is new when this returns. For Sieve it only starts the request, and the
// old rows stay until SieveDone shows the new ones.
void TfrmBans::Reload()
{
    if (client_ != rules::BanClient::Sieve) {
        std::vector<std::string> addresses;
        for (const rules::FoundBan& ban : ban::ListFileBans(client_, settings_))
            addresses.push_back(ban.address);
        Show(addresses);
        return;
    }
    StartSieve([](mail::sieve::ManageSieve& sieve) { sieve.ListBans(); });
}

void TfrmBans::Show(const std::vector<std::string>& addresses)
{
    lvBans->clear();
    const QString clientName = QString::fromLatin1(ban::NameOf(client_).shown);
    for (const std::string& address : addresses) {
        const QString shown = QString::fromStdString(address);
        auto* item = new QTreeWidgetItem(lvBans, {shown, clientName});
        // Listed and btnRemoveClick take the address from this role, not from the column's text,
        // so the text could change without harming a removal.
        item->setData(0, Qt::UserRole, shown);
    }
    // A status set before stays: after the last ban is removed, the line telling of the removal is
    // kept and not replaced by this one. Callers that want this text must clear the status first.
    if (addresses.empty() && lblStatus->text().isEmpty())
        lblStatus->setText(tr("Gorvane has banned no sender there."));
    // Clearing the list took the selection away, so there is nothing to remove until the user
    // selects again.
    btnRemove->setEnabled(false);
}

void TfrmBans::btnRemoveClick()
{
    std::vector<std::string> addresses;
    // Walks the rows and not selectedItems(), so the question and the removal name the addresses
    // in the list's order.
    for (int i = 0; i < lvBans->topLevelItemCount(); ++i) {
        if (QTreeWidgetItem* item = lvBans->topLevelItem(i); item->isSelected())
            addresses.push_back(item->data(0, Qt::UserRole).toString().toStdString());
    }
    if (addresses.empty())
        return;
    const QString question = tr("Take the ban on %1 out of the rules of %2? Mail from there is delivered again.")
                                 .arg(ban::AddressList(addresses), QString::fromLatin1(ban::NameOf(client_).shown));
    // Any answer but Yes, closing the box included, leaves the bans alone.
    if (platform::ui::ShowMessageBox({nullptr, question.toStdString(), tr("Remove Ban").toStdString(),
                                      platform::ui::MessageIcon::Question, platform::ui::MessageButtons::YesNo}) !=
        platform::ui::mrYes)
        return;
    Remove(addresses);
}

void TfrmBans::Remove(const std::vector<std::string>& addresses)
{
    if (client_ == rules::BanClient::Sieve) {
        // These are set before the request starts: StartSieve looks at unbanning_ to choose its
        // status text, and SieveDone later compares it with the new list. The two notes are
        // emptied so that nothing from an earlier removal is told again.
        unbanning_ = addresses;
        notBanned_.clear();
        noActiveScript_ = false;
        lblStatus->setText(tr("Taking the bans out on the server..."));
        // The list is read again once the server has stored the script.
        StartSieve([addresses](mail::sieve::ManageSieve& sieve) { sieve.Unban(addresses); });
        return;
    }
    // A removal that fails leaves the file as it was, and the list with it.
    const rules::RulesRemoved removed = ban::RemoveFileBans(client_, settings_, addresses, {});
    // Set before Reload, because Show leaves a filled status alone. When nothing was removed the
    // status is empty, and Show may then say that no sender is banned.
    lblStatus->setText(removed.removed.empty() ? QString() : ban::UnbannedLine(removed) + '.');
    Reload();
}

// Each Sieve request goes through here, the retry and the listing after a removal included. It
// throws when the server or user name is missing, and gives up quietly with a status text when
// prepare is absent or returns false.
void TfrmBans::StartSieve(const std::function<void(mail::sieve::ManageSieve&)>& request)
{
    if (const QString missing = ban::SieveSettingsMissing(settings_); !missing.isEmpty())
        throw platform::Error(missing.toStdString());
    if (!access_.prepare || !access_.prepare(*sieve_)) {
        // No request runs now, so the removal is forgotten; otherwise the next plain listing would
        // be told as its result.
        unbanning_.clear();
        lblStatus->setText(tr("Without a password nothing was sent to the server."));
        return;
    }
    // Kept so that SieveDone can send the same request again once a certificate is trusted.
    request_ = request;
    sieveFailed_ = false;
    sieveRetry_ = false;
    // During a removal the status set by Remove stays, for the listing that follows as well.
    if (unbanning_.empty())
        lblStatus->setText(tr("Reading the bans on the server..."));
    btnRemove->setEnabled(false);
    request(*sieve_);
}

void TfrmBans::SieveError(int error, const std::string& text)
{
    const auto code = static_cast<mail::sieve::SieveError>(error);
    // Asks about the certificate only when there is a trust function. On a yes no error is shown:
    // the flag leaves the new attempt to SieveDone, after this request has ended.
    if (code == mail::sieve::SieveError::CertificateUntrusted && access_.trust &&
        access_.trust(sieve_->ServerCertificate())) {
        sieveRetry_ = true;
        return;
    }
    sieveFailed_ = true;
    // The failed step decides what is still true. A failed Unban keeps the list; a failed listing
    // empties it, and if unbanning_ is filled, the removal before it did succeed and the text says
    // so.
    if (sieve_->CurrentAction() == mail::sieve::ManageSieve::Action::Unban) {
        lblStatus->setText(tr("The bans were not taken out on the server."));
    } else {
        // What the list showed may no longer be what the server holds.
        lvBans->clear();
        btnRemove->setEnabled(false);
        lblStatus->setText(unbanning_.empty()
                               ? tr("The server's bans could not be read.")
                               : tr("The bans were taken out on the server, but its list could not be read again."));
    }
    const notify::SendErrorBox& box = notify::SieveErrorBoxFor(code);
    platform::ui::ShowMessageBox({nullptr, notify::SieveErrorText(code, text), notify::SendErrorCaption(box),
                                  platform::ui::MessageIcon::Stop});
}

// Runs when a request has ended, well or not. The flags are looked at in order: a retry first,
// then a failure already reported by SieveError, and only then the success of an Unban or a
// listing.
void TfrmBans::SieveDone()
{
    if (sieveRetry_) {
        // The certificate is trusted now: the same request again.
        StartSieve(request_);
        return;
    }
    if (sieveFailed_) {
        // Ends the removal, so that a later listing is not taken for its second half.
        unbanning_.clear();
        return;
    }
    // unbanning_ stays filled here, which is how the listing started below knows to report the
    // removal.
    if (sieve_->CurrentAction() == mail::sieve::ManageSieve::Action::Unban) {
        // What was taken out is told from the list the server holds afterwards.
        StartSieve([](mail::sieve::ManageSieve& sieve) { sieve.ListBans(); });
        return;
    }
    const std::vector<std::string>& banned = sieve_->Banned();
    if (!unbanning_.empty()) {
        // The client names the addresses it found no ban for as "a, b".
        const QStringList notThere = QString::fromStdString(notBanned_).split(QStringLiteral(", "), Qt::SkipEmptyParts);
        std::vector<std::string> takenOut;
        // An address counts as taken out when the new list lacks it and the client did not report
        // it as not banned. Say a, b and c were asked for, "b" was reported and the list still
        // holds c: only a is told as taken out, and b gets the sentence for an address with no
        // ban.
        for (const std::string& address : unbanning_) {
            if (std::find(banned.begin(), banned.end(), address) == banned.end() &&
                !notThere.contains(QString::fromStdString(address)))
                takenOut.push_back(address);
        }
        QStringList told;
        if (!takenOut.empty())
            told << ban::SieveUnbannedLine(takenOut) + '.';
        if (!notBanned_.empty())
            told << ban::NotBannedText(notBanned_, client_) + '.';
        if (noActiveScript_)
            told << ban::NoActiveScriptText(settings_.SieveUser) + '.';
        // Up to three sentences are joined with a space, each with its own full stop.
        lblStatus->setText(told.join(' '));
        unbanning_.clear();
    } else {
        // Removes the "Reading" text, so that Show can put its own line there when the list is
        // empty.
        lblStatus->clear();
    }
    Show(banned);
}

} // namespace gorvane
