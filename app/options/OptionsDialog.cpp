#include "app/options/OptionsDialog.h"

#include "app/NotificationFileSearch.h"
#include "app/options/PasswordKeeper.h"
#include "app/options/ServerDialog.h"
#include "app/options/SieveDialog.h"
#include "app/options/StoredOptions.h"
#include "app/options/StoredSettings.h"
#include "platform/error/Error.h"
#include "platform/registry/Registry.h"
#include "platform/shell/ShellExecute.h"
#include "platform/shell/ShellResults.h"
#include "platform/shell/WinExec.h"
#include "platform/ui/Application.h"
#include "platform/ui/CaptionRoom.h"
#include "platform/ui/ComboEdit.h"
#include "platform/ui/FolderBrowse.h"
#include "platform/ui/FormFont.h"
#include "platform/ui/FormStorage.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/SingleLineEdit.h"
#include "platform/ui/StandardIcon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <type_traits>

namespace gorvane {
namespace {

using platform::ui::Guarded;

constexpr int kLabelLeft = 4;
constexpr int kLabelWidth = 113;
constexpr int kBoxLeft = 121;
constexpr int kBoxWidth = 251;
constexpr int kBoxHeight = 21;
constexpr int kButtonHeight = 25;

// The label right-aligned to the left of its box. Its "&" marks the letter that Alt takes to
// the box: to the part of it that takes the focus, as a label gives the focus only to a buddy
// that takes it itself.
QLabel* AddLabel(QWidget* parent, const char* text, QWidget* box, int top)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(kLabelLeft, top, kLabelWidth, kBoxHeight);
    label->setBuddy(box->focusProxy() ? box->focusProxy() : box);
    return label;
}

template <typename Box>
Box* AddBox(QWidget* parent, const char* name, const char* label, int top)
{
    auto* box = new Box(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(kBoxLeft, top, kBoxWidth, kBoxHeight);
    QLabel* caption = AddLabel(parent, label, box, top);
    // A screen reader finds the name of a box through its label; the edit part and the browse
    // button of a box with one are no children of the dialog, so they are named here.
    if constexpr (std::is_same_v<Box, platform::ui::ComboEdit>) {
        const QString text = caption->text().remove(QLatin1Char('&'));
        QString folder = text;
        folder.chop(1); // the colon
        box->SetAccessibleNames(text, "Browse for the " + folder);
        box->button()->setObjectName(QString::fromLatin1(name) + "Browse");
    }
    return box;
}

// The folder part of a path, up to and including its last separator.
std::string FolderOf(const std::string& path)
{
    auto separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

} // namespace

TfrmOptions::TfrmOptions(std::shared_ptr<platform::registry::Store> store, QWidget* parent)
    : Dialog(parent, Centering::FirstShow), store_(store)
{
    setObjectName("frmOptions");
    setWindowTitle("Options");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(380, 275);
    platform::ui::UseFormFont(*this);

    CreateControls();
    frmServer = new TfrmServer(this);
    frmServer->OnPasswordEntered = [this](const std::string& password) {
        typed_.push_back({edServer->text().toStdString(), frmServer->edUser->text().toStdString(), password});
    };
    frmSieve = new TfrmSieve(this);
    frmSieve->OnPasswordEntered = [this](const std::string& password) {
        typed_.push_back({options::SieveKeyringServer(frmSieve->edServer->text().toStdString(),
                                                      options::SievePortFromText(frmSieve->edPort->text().toStdString())),
                          frmSieve->edUser->text().toStdString(), password});
    };
    passwords_ = std::make_unique<options::PasswordKeeper>(
        options::DesktopKeyring(), [this](const std::string& server, const std::string& user) -> std::optional<std::string> {
            bool given = false;
            const QString password = QInputDialog::getText(
                this, "Password", QString::fromStdString("Password of " + user + " at ") + QString::fromStdString(server) + ":",
                QLineEdit::Password, {}, &given);
            if (!given)
                return std::nullopt;
            return password.toStdString();
        });
    FolderBrowse1 = new platform::ui::FolderBrowse(this);
    FormStorage1 = new platform::ui::FormStorage(this, std::move(store));
    FormStorage1->SetIniFileName(std::string(options::kRegistryKey));
    FormStorage1->SetIniSection(std::string(options::kRegistrySection));
    std::vector<std::string> props;
    for (const auto& option : options::kStoredOptions)
        props.push_back(std::string(option.component) + "." + std::string(option.property));
    FormStorage1->SetStoredProps(std::move(props));
    ApplyInitialValues();

    connect(edPegasus, &platform::ui::ComboEdit::buttonClicked, this, Guarded([this] { edPegasusButtonClick(); }));
    connect(edEudora, &platform::ui::ComboEdit::buttonClicked, this, Guarded([this] { edEudoraButtonClick(); }));
    connect(edNetscape, &platform::ui::ComboEdit::buttonClicked, this, Guarded([this] { edNetscapeButtonClick(); }));
    connect(edThunderbird, &platform::ui::ComboEdit::buttonClicked, this, Guarded([this] { edThunderbirdButtonClick(); }));
    connect(cbNotify, &QCheckBox::toggled, this, Guarded([this] { cbNotifyClick(); }));
    connect(btnEdit, &QPushButton::clicked, this, Guarded([this] { btnEditClick(); }));
    connect(btnServer, &QPushButton::clicked, this, Guarded([this] { btnServerClick(); }));
    connect(btnSieve, &QPushButton::clicked, this, Guarded([this] { btnSieveClick(); }));
    connect(FormStorage1, &platform::ui::FormStorage::LoadEnded, this, [this] { ReadLegacyServer(); });
    // After the storage's own load on the same showing, so that what is found meets what is kept.
    connect(this, &platform::ui::Dialog::Shown, this, Guarded([this] { FindClients(); }));
    connect(btnOk, &QPushButton::clicked, this, [this] { done(platform::ui::mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(platform::ui::mrCancel); });
}

TfrmOptions::~TfrmOptions() = default;

void TfrmOptions::CreateControls()
{
    edPegasus = AddBox<platform::ui::ComboEdit>(this, "edPegasus", "&Pegasus directory:", 8);
    edEudora = AddBox<platform::ui::ComboEdit>(this, "edEudora", "&Eudora directory:", 36);
    edNetscape = AddBox<platform::ui::ComboEdit>(this, "edNetscape", "&Netscape directory:", 64);
    edThunderbird = AddBox<platform::ui::ComboEdit>(this, "edThunderbird", "T&hunderbird folder:", 92);

    cbNotify = new QCheckBox("&Send Notification of Ignore", this);
    cbNotify->setObjectName("cbNotify");
    cbNotify->setGeometry(kBoxLeft, 124, 170, 17);
    btnEdit = new QPushButton("Edi&t...", this);
    btnEdit->setObjectName("btnEdit");
    btnEdit->setGeometry(kBoxLeft + kBoxWidth - 75, 120, 75, 25);

    edServer = AddBox<platform::ui::SingleLineEdit>(this, "edServer", "S&MTP Server:", 152);
    edRAddress = AddBox<platform::ui::SingleLineEdit>(this, "edRAddress", "&Return Address:", 180);
    edName = AddBox<platform::ui::SingleLineEdit>(this, "edName", "&Your Name:", 208);

    btnOk = new QPushButton(platform::ui::StandardIcon(QStyle::SP_DialogOkButton), "OK", this);
    btnOk->setGeometry(110, 242, 75, 25);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(platform::ui::StandardIcon(QStyle::SP_DialogCancelButton), "Cancel", this);
    btnCancel->setGeometry(195, 242, 75, 25);
    btnServer = new QPushButton("Ser&ver...", this);
    btnServer->setObjectName("btnServer");
    btnServer->setGeometry(kBoxLeft + kBoxWidth - 75, 242, 75, 25);
    // Apart from the notification's settings, and so never disabled with them.
    btnSieve = new QPushButton("S&ieve...", this);
    btnSieve->setObjectName("btnSieve");
    btnSieve->setGeometry(8, 242, std::max(75, platform::ui::CaptionRoom(*btnSieve)), 25);

    // Each browse button right after its box.
    QWidget* order[] = {edPegasus->edit(), edPegasus->button(), edEudora->edit(), edEudora->button(),
                        edNetscape->edit(), edNetscape->button(), edThunderbird->edit(), edThunderbird->button(),
                        cbNotify, btnEdit, edRAddress, edServer,
                        edName, btnOk, btnCancel, btnServer};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    setTabOrder(btnServer, btnSieve);
    FitCaptions();
}

// The layout's sizes are those of the dialog's own font and style; a style with wider check
// boxes or buttons, or a larger font, widens the controls (and the dialog) to hold their
// captions, and a style or font that needs more height for a line of text makes the rows taller.
void TfrmOptions::FitCaptions()
{
    const int labelWidth = platform::ui::LabelsRoom(*this, kLabelWidth);
    const int shift = labelWidth - kLabelWidth;
    const QSize check(std::max(170, platform::ui::CaptionRoom(*cbNotify)),
                      std::max(17, cbNotify->sizeHint().height()));
    const int editWidth = std::max(75, platform::ui::CaptionRoom(*btnEdit));
    const int rowWidth = std::max(kBoxWidth, check.width() + 4 + editWidth);
    QWidget* const folderBoxes[] = {edPegasus, edEudora, edNetscape, edThunderbird};
    QWidget* const serverBoxes[] = {edServer, edRAddress, edName};
    QPushButton* const bottomButtons[] = {btnOk, btnCancel, btnServer, btnSieve};
    int boxHeight = kBoxHeight;
    for (QWidget* box : folderBoxes)
        boxHeight = std::max(boxHeight, platform::ui::LineRoom(*box));
    for (QWidget* box : serverBoxes)
        boxHeight = std::max(boxHeight, platform::ui::LineRoom(*box));
    const int checkRowHeight = std::max({kButtonHeight, check.height(), platform::ui::LineRoom(*btnEdit)});
    int buttonHeight = kButtonHeight;
    for (QPushButton* button : bottomButtons)
        buttonHeight = std::max(buttonHeight, platform::ui::LineRoom(*button));
    if (shift == 0 && rowWidth == kBoxWidth && check == QSize(170, 17) && editWidth == 75 &&
        boxHeight == kBoxHeight && checkRowHeight == kButtonHeight && buttonHeight == kButtonHeight)
        return;

    int top = 8;
    for (QWidget* box : folderBoxes) {
        box->setGeometry(kBoxLeft + shift, top, rowWidth, boxHeight);
        top += boxHeight + 7;
    }
    const int checkTop = top;
    cbNotify->setGeometry(kBoxLeft + shift, checkTop + (checkRowHeight - check.height()) / 2, check.width(), check.height());
    btnEdit->setGeometry(kBoxLeft + shift + rowWidth - editWidth, checkTop, editWidth, checkRowHeight);
    top += checkRowHeight + 7;
    for (QWidget* box : serverBoxes) {
        box->setGeometry(kBoxLeft + shift, top, rowWidth, boxHeight);
        top += boxHeight + 7;
    }
    const int buttonTop = top - 7 + 13;
    // Each label beside its box: the box itself, or the one whose part it names.
    for (QLabel* label : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        QWidget* box = label->buddy();
        if (box && box->parentWidget() != this)
            box = box->parentWidget();
        label->setGeometry(kLabelLeft, box ? box->y() : label->y(), labelWidth, boxHeight);
    }
    const int width = std::max(380, kBoxLeft + shift + rowWidth + 8);
    for (QPushButton* button : {btnOk, btnCancel}) {
        const int buttonWidth = std::max(75, platform::ui::CaptionRoom(*button));
        button->resize(buttonWidth, buttonHeight);
    }
    btnOk->move(width / 2 - 5 - btnOk->width(), buttonTop);
    btnCancel->move(width / 2 + 5, buttonTop);
    const int serverWidth = std::max(75, platform::ui::CaptionRoom(*btnServer));
    const int serverLeft = std::max(kBoxLeft + shift + rowWidth - serverWidth, btnCancel->x() + btnCancel->width() + 10);
    btnServer->setGeometry(serverLeft, buttonTop, serverWidth, buttonHeight);
    btnSieve->setGeometry(btnSieve->x(), buttonTop, btnSieve->width(), buttonHeight);
    setFixedSize(std::max(width, btnServer->x() + btnServer->width() + 8), buttonTop + buttonHeight + 8);
}

// The controls start with the values of a first start; the storage replaces them once it loads.
void TfrmOptions::ApplyInitialValues()
{
    for (const auto& option : options::kStoredOptions) {
        QObject* control = findChild<QObject*>(QString::fromLatin1(option.component.data(), option.component.size()));
        if (!control)
            continue;
        std::string property(option.property);
        property[0] = static_cast<char>(property[0] - 'A' + 'a');
        if (option.initial == "True" || option.initial == "False")
            control->setProperty(property.c_str(), option.initial == "True");
        else
            control->setProperty(property.c_str(),
                                 QString::fromUtf8(option.initial.data(), static_cast<qsizetype>(option.initial.size())));
    }
    cbNotifyClick();
}

bool TfrmOptions::NothingStored() const
{
    return std::none_of(options::kStoredOptions.begin(), options::kStoredOptions.end(), [this](const auto& option) {
        return FormStorage1->Found(std::string(option.component) + "_" + std::string(option.property));
    });
}

void TfrmOptions::FindClients()
{
    firstStart_ = NothingStored();
    // The start's loading on later starts has no one to show the clients to.
    if (!firstStart_ && testAttribute(Qt::WA_DontShowOnScreen))
        return;
    found_ = options::SearchClients();
    OfferFoundClients();
    if (firstStart_) {
        TakeFoundFolders();
    } else if (const auto accounts = found_.Of(rules::BanClient::Thunderbird);
               edThunderbird->text().isEmpty() && !accounts.empty()) {
        // No account was set because there was none: one made since is taken as at a first start.
        edThunderbird->setText(QString::fromStdString(accounts.front().folder));
    }
}

// Each box lists the folders found for its client; Thunderbird's by the accounts' names.
void TfrmOptions::OfferFoundClients()
{
    struct Offer {
        platform::ui::ComboEdit* box;
        rules::BanClient client;
        QString listName;
    };
    const Offer offers[] = {
        {edPegasus, rules::BanClient::Pegasus, tr("Pegasus directories found")},
        {edEudora, rules::BanClient::Eudora, tr("Eudora directories found")},
        {edNetscape, rules::BanClient::Netscape, tr("Netscape directories found")},
        {edThunderbird, rules::BanClient::Thunderbird, tr("Thunderbird account folders found")},
    };
    const std::vector<options::FoundFolder> accounts = found_.Of(rules::BanClient::Thunderbird);
    const bool severalProfiles = std::any_of(accounts.begin(), accounts.end(), [&](const options::FoundFolder& account) {
        return account.profile != accounts.front().profile;
    });
    for (const Offer& offer : offers) {
        QList<platform::ui::ComboEdit::Choice> choices;
        for (const options::FoundFolder& found : found_.Of(offer.client)) {
            QString shown = QString::fromStdString(found.name);
            if (severalProfiles && offer.client == rules::BanClient::Thunderbird)
                shown = tr("%1 (profile %2)").arg(shown, QString::fromStdString(found.profile));
            choices.push_back({shown, QString::fromStdString(found.folder)});
        }
        offer.box->SetNamedChoices(choices, offer.listName);
    }
}

// A first start takes the first folder found for each client in place of the default.
void TfrmOptions::TakeFoundFolders()
{
    for (platform::ui::ComboEdit* box : {edPegasus, edEudora, edNetscape, edThunderbird}) {
        if (const QStringList choices = box->Choices(); !choices.isEmpty())
            box->setText(choices.front());
    }
}

void TfrmOptions::Browse(platform::ui::ComboEdit* box, const std::string& title)
{
    if (FolderBrowse1->Execute(this, title, box->text().toStdString()))
        box->setText(QString::fromStdString(FolderBrowse1->Folder()));
}

void TfrmOptions::edPegasusButtonClick() { Browse(edPegasus, "Pegasus Directory"); }
void TfrmOptions::edEudoraButtonClick() { Browse(edEudora, "Eudora Directory"); }
void TfrmOptions::edNetscapeButtonClick() { Browse(edNetscape, "Netscape Directory"); }
void TfrmOptions::edThunderbirdButtonClick() { Browse(edThunderbird, "Thunderbird Account Folder"); }

void TfrmOptions::cbNotifyClick()
{
    const bool notify = cbNotify->isChecked();
    for (QWidget* control : {static_cast<QWidget*>(edRAddress), static_cast<QWidget*>(edServer),
                             static_cast<QWidget*>(edName), static_cast<QWidget*>(btnEdit),
                             static_cast<QWidget*>(btnServer)})
        control->setEnabled(notify);
}

std::string TfrmOptions::PasswordFor(const std::string& server, const std::string& user)
{
    return passwords_->Find(server, user);
}

void TfrmOptions::SetPasswordKeeper(std::unique_ptr<options::PasswordKeeper> keeper)
{
    passwords_ = std::move(keeper);
}

void TfrmOptions::done(int result)
{
    const bool ok = result == platform::ui::mrOk;
    if (!ok)
        FormStorage1->Discard();
    KeepTypedPasswords(ok);
    Dialog::done(result);
}

void TfrmOptions::KeepTypedPasswords(bool keep)
{
    for (TypedPassword& typed : typed_) {
        if (keep)
            passwords_->Keep(typed.server, typed.user, typed.password);
        // Not kept in memory longer than needed.
        std::fill(typed.password.begin(), typed.password.end(), '\0');
    }
    typed_.clear();
}

void TfrmOptions::btnServerClick()
{
    frmServer->Execute();
}

void TfrmOptions::btnSieveClick()
{
    frmSieve->Execute();
}

void TfrmOptions::ReadLegacyServer()
{
    if (!options::StoredBeforeSubmission(FormStorage1->Found("edPort_Text"), FormStorage1->Found("edServer_Text")))
        return;
    frmServer->cmbSecurity->setCurrentText(QString::fromStdString(std::string(options::kLegacySecurity)));
    frmServer->edPort->setText(QString::fromStdString(std::string(options::kLegacyPort)));
}

std::string TfrmOptions::TrustedFingerprint(const std::string& server, std::uint16_t port) const
{
    return options::TrustedFingerprint(store_, server, port);
}

void TfrmOptions::TrustCertificate(const std::string& server, std::uint16_t port, const std::string& fingerprint)
{
    platform::registry::Registry registry(store_);
    registry.CreateKey(options::CertificatesKey());
    if (!registry.OpenKey(options::CertificatesKey(), true))
        throw platform::Error("Failed to create key " + options::CertificatesKey());
    registry.WriteString(options::CertificateValueName(server, port), fingerprint);
}

void TfrmOptions::btnEditClick()
{
    OpenMessageFile(NotificationFileInUse());
}

void TfrmOptions::OpenMessageFile(const std::string& path)
{
    int result = platform::shell::ShellExecute("open", path, "", FolderOf(path));
    // The desktop's text editor in place of its opener; when that fails too, the box says so.
    if (result == platform::shell::kNoAssociation)
        result = static_cast<int>(platform::shell::WinExec("notepad " + path));
    if (result < platform::shell::kFirstSuccess) {
        platform::ui::ShowMessageBox({this, tr("Error opening %1").arg(QString::fromStdString(path)).toStdString(),
                                      tr("Information").toStdString(), platform::ui::MessageIcon::Information});
    }
}

} // namespace gorvane
